/*
 * Turns a face name and style into a font file by building a fontconfig pattern, letting the
 * configuration rewrite it and taking the best match. Resolve cleans the name and looks in a
 * cache; on a miss Impl::Match asks fontconfig, works out which styles the device must imitate and
 * warns when the face was merely replaced. One mutex guards the configuration, the cache and the
 * set of names warned about. Adding a font file empties the cache, because a new face can change
 * earlier answers.
 */
#include "fonts/font_resolver.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "core/cp1250.h"
#include "core/install_paths.h"

namespace tisk {
namespace {

namespace fs = std::filesystem;

// Elements of the program's configuration: the character cell of a face, in ems.
constexpr const char* kCellAscent = "tiskascent";
constexpr const char* kCellDescent = "tiskdescent";

const FcChar8* Fc(const char* s) {
    return reinterpret_cast<const FcChar8*>(s);
}

std::string String(const FcChar8* s) {
    return s ? reinterpret_cast<const char*>(s) : "";
}

// The families of a pattern in their order.
std::vector<std::string> Families(FcPattern* pattern) {
    std::vector<std::string> families;
    FcChar8* family = nullptr;
    // The strings belong to the pattern, so they are copied here and outlive it.
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        families.push_back(String(family));
    return families;
}

// Family names compare as fontconfig compares them: blanks and ASCII letter case ignored.
bool SameFamily(const std::string& a, const std::string& b) {
    // "Times New Roman" and "timesnewroman" both fold to the latter. Bytes of accented UTF-8
    // letters pass unchanged, so those letters still differ by case.
    auto fold = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != ' ') out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return out;
    };
    return fold(a) == fold(b);
}

// fontconfig's generic names: a face that only reaches one of them is not provided.
bool IsGeneric(const std::string& family) {
    static constexpr std::array<const char*, 8> kGeneric = {
        "sans-serif", "serif", "monospace", "cursive", "fantasy", "system-ui", "emoji", "math"};
    for (const char* g : kGeneric)
        if (SameFamily(family, g)) return true;
    return false;
}

void WarnOnStderr(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

struct FontResolver::Impl {
    std::mutex mutex;
    FcConfig* config = nullptr;
    Warn warn;
    std::map<std::tuple<std::string, bool, bool>, FaceFile> cache;
    // Kept when the cache is emptied, so a name matched again after AddFontFile does not warn
    // twice.
    std::set<std::string> warned;

    // Call with the mutex held: it uses the configuration and adds to the warned names.
    FaceFile Match(const std::string& utf8, bool bold, bool italic) {
        FcPattern* pattern = FcPatternCreate();
        if (!utf8.empty()) FcPatternAddString(pattern, FC_FAMILY, Fc(utf8.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcPatternAddString(pattern, FC_FONTFORMAT, Fc("TrueType"));
        // The print streams are Czech and Slovak: of fontconfig's own choices, one that has
        // their letters.
        FcPatternAddString(pattern, FC_LANG, Fc("cs"));
        // The order is fontconfig's rule: the configuration's substitutions first, then the
        // defaults for what is still unset, then the match. Both steps change the pattern in
        // place.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        // Taken after the substitutions, so the list holds the asked name together with its
        // aliases in order of preference.
        const std::vector<std::string> asked = Families(pattern);

        FaceFile face;
        FcResult result = FcResultNoMatch;
        FcPattern* font = FcFontMatch(config, pattern, &result);
        // Without a match the file name stays empty and no warning is given; Resolve caches that
        // answer too.
        if (font) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch)
                face.file = String(file);
            FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
            // A font lists several family names; the one the pattern asked for first is the
            // one chosen.
            std::size_t best = asked.size();
            for (const std::string& family : Families(font)) {
                // The search stops at the best rank so far, so a later name wins only if it was
                // asked for earlier. If none was asked for, the font's first family stays.
                for (std::size_t i = 0; i < best; ++i)
                    if (SameFamily(asked[i], family)) {
                        best = i;
                        face.family = family;
                    }
                if (face.family.empty()) face.family = family;
            }
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            int askedWeight = FC_WEIGHT_REGULAR;
            // Read back from the pattern and not from the argument, since the configuration may
            // have changed the weight of a regular request.
            FcPatternGetInteger(pattern, FC_WEIGHT, 0, &askedWeight);
            // The configuration marks a cut it has to make (embolden, a slanting matrix) and
            // gives the font the style asked for.
            FcBool embolden = FcFalse;
            FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
            FcMatrix* matrix = nullptr;
            // A matrix may also just scale; a nonzero xy term is what leans the glyphs.
            const bool slanted = FcPatternGetMatrix(font, FC_MATRIX, 0, &matrix) == FcResultMatch &&
                                 matrix && matrix->xy != 0;
            face.syntheticBold =
                embolden || (askedWeight >= FC_WEIGHT_DEMIBOLD && weight < FC_WEIGHT_DEMIBOLD);
            // An oblique face already leans, so slanting is left to the device only when the match
            // is upright.
            face.syntheticItalic = slanted || (italic && slant == FC_SLANT_ROMAN);
            face.boldFace = weight >= FC_WEIGHT_DEMIBOLD;
            // A substitute takes the character cell of the face it stands for, when the
            // configuration gives it.
            double cellAscent = 0, cellDescent = 0;
            // Both values are taken or neither: 0.9 and 0.2 pass, while 3.5 and 1 exceed the limit
            // of 4 ems and the file's own metrics stay in use.
            if (!utf8.empty() && !SameFamily(face.family, utf8) &&
                FcPatternGetDouble(font, kCellAscent, 0, &cellAscent) == FcResultMatch &&
                FcPatternGetDouble(font, kCellDescent, 0, &cellDescent) == FcResultMatch &&
                cellAscent > 0 && cellDescent >= 0 && cellAscent + cellDescent <= 4) {
                face.cellAscent = cellAscent;
                face.cellDescent = cellDescent;
            }
            FcPatternDestroy(font);

            // Provided: the family chosen stands in front of the face, where aliases put their
            // substitutes, or is bound as strongly as the face itself; what follows it weakly is
            // fontconfig's generic fallback.
            bool provided = utf8.empty() || IsGeneric(utf8);
            bool pastFace = false;
            // For a missing face "Foo" whose list runs "Foo", then weakly "DejaVu Sans", a match
            // on the latter comes after the face and counts as a fallback. Had an alias put it in
            // front of "Foo", it would count as provided.
            for (int i = 0; !provided; ++i) {
                FcValue value;
                FcValueBinding binding = FcValueBindingWeak;
                if (FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) !=
                        FcResultMatch ||
                    value.type != FcTypeString)
                    break;
                const std::string family = String(value.u.s);
                if (SameFamily(family, face.family) && (!pastFace || binding != FcValueBindingWeak))
                    provided = true;
                // Set after the test above, so an installed face that matches its own name is
                // provided even where its binding is weak.
                if (SameFamily(family, utf8)) pastFace = true;
            }
            if (!provided && warned.insert(utf8).second)
                (warn ? warn : WarnOnStderr)("tisk: warning: p\xC3\xADsmo \"" + utf8 +
                                             "\" nen\xC3\xAD nainstalov\xC3\xA1no; m\xC3\xADsto "
                                             "n\xC4\x9Bj se pou\xC5\xBEije " +
                                             face.family + ".");
        }
        FcPatternDestroy(pattern);
        return face;
    }
};

FontResolver::FontResolver(const std::string& configFile, Warn warn)
    : impl_(std::make_unique<Impl>()) {
    impl_->warn = std::move(warn);
    if (configFile.empty()) {
        impl_->config = FcInitLoadConfigAndFonts();
    } else {
        impl_->config = FcConfigCreate();
        // Parsing only reads the settings; the fonts are found by the build step. If either fails,
        // this configuration is released and the system's is loaded in its place.
        if (!FcConfigParseAndLoad(impl_->config, Fc(configFile.c_str()), FcTrue) ||
            !FcConfigBuildFonts(impl_->config)) {
            FcConfigDestroy(impl_->config);
            impl_->config = FcInitLoadConfigAndFonts();
        }
    }
}

FontResolver::~FontResolver() {
    if (impl_->config) FcConfigDestroy(impl_->config);
}

FaceFile FontResolver::Resolve(std::string_view faceCp1250, bool bold, bool italic) {
    std::string utf8 = Cp1250ToUtf8(faceCp1250);
    // Blanks at the ends are cut: for " Arial " the first letter is at 1 and the last at 5, so 5
    // characters are taken. A name of blanks alone becomes empty and leaves the choice to
    // fontconfig.
    const std::size_t first = utf8.find_first_not_of(' ');
    utf8 = first == std::string::npos ? ""
                                      : utf8.substr(first, utf8.find_last_not_of(' ') + 1 - first);
    std::lock_guard lock(impl_->mutex);
    // The key keeps letter case, so "Arial" and "arial" are matched and cached separately.
    auto key = std::make_tuple(utf8, bold, italic);
    auto it = impl_->cache.find(key);
    if (it == impl_->cache.end())
        it = impl_->cache.emplace(key, impl_->Match(utf8, bold, italic)).first;
    // Returned by value, so a caller's copy survives a later clearing of the cache.
    return it->second;
}

bool FontResolver::AddFontFile(const std::string& path) {
    std::lock_guard lock(impl_->mutex);
    if (!FcConfigAppFontAddFile(impl_->config, Fc(path.c_str()))) return false;
    impl_->cache.clear();
    return true;
}

FontResolver& FontResolver::Shared() {
    static FontResolver shared(ProgramFontConfigFile());
    return shared;
}

std::string ProgramFontConfigFile() {
    const std::string exeDir = ExecutableDirectory();
    // An empty result makes the resolver use the system's configuration; the installed directory
    // is not tried in this case.
    if (exeDir.empty()) return {};
    const std::string installed = InstalledDataDirectory();
    for (const std::string& dir : {exeDir, installed}) {
        if (dir.empty()) continue;
        const fs::path candidate = fs::path(dir) / "fontconfig" / "tisk-fonts.conf";
        std::error_code ec;
        // The error code form does not throw, so a path that cannot be examined counts as absent
        // and the next one is tried.
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

}  // namespace tisk
