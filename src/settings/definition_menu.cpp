/*
 * Decides what the definition menus show: the files listed from the program directory, the item
 * texts, the captions and the extensions. One table row per kind, picked by Texts, feeds these
 * functions, so a change of wording or pattern belongs there. A listing folds names for matching
 * and sorting, then converts them from UTF-8 to code page 1250 and cuts the ending. The texts are
 * in code page 1250 as well, so such names are joined to them without conversion.
 */
#include "settings/definition_menu.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/cp1250.h"
#include "core/files.h"

namespace tisk {
namespace {

// Null marks what a kind lacks: noun and classicNoun are null together, and oldExtension is null
// for font sets and banners.
struct KindTexts {
    const char* pattern;
    const char* newExtension;
    const char* oldExtension;
    const char* noun;         // of the current-name item; null when the kind has none
    const char* classicNoun;  // the same, capitalised
    // Follows "nové" directly, so the leading space matters: " hlavičky" starts a new word, while
    // "ho graf.prvku" lengthens it to "nového".
    const char* creationEnding;
    const char* caption;
    const char* classicCaption;
};

const KindTexts& Texts(MenuKind kind) {
    static const KindTexts kHeader = {"*.HL*",
                                      ".HL2",
                                      ".HLA",
                                      "hlavi\xE8ka",
                                      "Hlavi\xE8ka",
                                      " hlavi\xE8ky",
                                      "Zadejte n\xE1zev nov\xE9 hlavi\xE8ky",
                                      "N\xE1zev nov\xE9 hlavi\xE8ky"};
    static const KindTexts kFooter = {"*.PA*",
                                      ".PA2",
                                      ".PAT",
                                      "pati\xE8ka",
                                      "Pati\xE8ka",
                                      " pati\xE8ky",
                                      "Zadejte n\xE1zev nov\xE9 pati\xE8ky",
                                      "N\xE1zev nov\xE9 pati\xE8ky"};
    static const KindTexts kGraphic = {"*.GP*",
                                       ".GP2",
                                       ".GPR",
                                       nullptr,
                                       nullptr,
                                       "ho graf.prvku",
                                       "Zadejte n\xE1zev nov\xE9ho grafick\xE9ho prvku",
                                       "N\xE1zev nov\xE9ho grafick\xE9ho prvku"};
    static const KindTexts kFontSet = {"*.FON",
                                       ".FON",
                                       nullptr,
                                       "sada",
                                       "Sada",
                                       " sady p\xEDsem",
                                       "Zadejte n\xE1zev nov\xE9 sady p\xEDsem",
                                       "N\xE1zev nov\xE9 sady p\xEDsem"};
    static const KindTexts kBanner = {"*.BAN",
                                      ".BAN",
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      "ho banneru",
                                      "Zadejte n\xE1zev nov\xE9ho reklamn\xEDho banneru",
                                      "Zadejte n\xE1zev nov\xE9ho reklamn\xEDho banneru"};
    switch (kind) {
        case MenuKind::Header:
            return kHeader;
        case MenuKind::Footer:
            return kFooter;
        case MenuKind::GraphicElement:
            return kGraphic;
        case MenuKind::FontSet:
            return kFontSet;
        // Banner shares the return after the switch, which also gives a value outside the enum a
        // row.
        case MenuKind::Banner:
            break;
    }
    return kBanner;
}

// Example: "AB.HL2" against "*.HL*". The first star takes nothing, then "A" and "B" in turn as '.'
// fails to match; ".HL" matches, and the second star takes "2". Only the latest star needs a way
// back, because an earlier one could gain nothing by taking more.
bool Matches(std::u32string_view name, std::u32string_view pattern) {
    // Greedy matching with one backtrack point for the last '*'.
    std::size_t n = 0, p = 0, star = std::u32string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n, ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            resume = n;
        } else if (star != std::u32string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    // Only stars may be left over, since they can match nothing: "A" fits "A*" but not "A?".
    return p == pattern.size();
}

}  // namespace

// Matching runs on folded UTF-32 text, so '?' stands for one code point and not for one byte of a
// UTF-8 letter.
bool MatchesFilePattern(std::string_view name, std::string_view pattern) {
    return Matches(FoldFileName(name), FoldFileName(pattern));
}

std::vector<std::string> ListDefinitionFiles(const std::string& programDir, MenuKind kind) {
    const char* pattern = Texts(kind).pattern;
    std::vector<std::pair<std::u32string, std::string>> found;  // folded and UTF-8 names
    std::error_code ec;
    for (std::filesystem::directory_iterator it(programDir.empty() ? "." : programDir, ec), end;
         !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, which ends the loop: an entry whose type cannot be read is just
        // skipped, while a directory that cannot be opened gives an empty list.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (!MatchesFilePattern(name, pattern)) continue;
        // A name that does not survive the round trip through code page 1250 could not be turned
        // back into its file name.
        if (Cp1250ToUtf8(Utf8ToCp1250(name)) != name) continue;
        found.emplace_back(FoldFileName(name), name);
    }
    // The folded name decides the order; the UTF-8 name only settles ties between names differing
    // in letter case.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& [folded, name] : found) {
        std::string cp1250 = Utf8ToCp1250(name);
        // A file named just ".HL2" has four characters, so nothing would remain to show.
        if (cp1250.size() <= 4) continue;
        cp1250.resize(cp1250.size() - 4);
        names.push_back(std::move(cp1250));
    }
    return names;
}

bool HasCurrentNameItem(MenuKind kind) {
    return Texts(kind).noun != nullptr;
}

std::string CurrentNameItemText(MenuKind kind, const std::string& name, Edition edition) {
    const KindTexts& t = Texts(kind);
    // This test must come first, because building a string from a null noun is undefined.
    if (!t.noun) return {};
    if (edition == Edition::Classic)
        return std::string(t.classicNoun) + " akt.tisk\xE1rny: " + name;
    return std::string("Aktu\xE1ln\xED ") + t.noun + " :  " + name;
}

std::string CreationItemText(MenuKind kind) {
    // The literal is split after \x9E because the next letter, "e", is a hex digit and would be
    // read as part of the escape.
    return std::string(
               "\xBBzalo\x9E"
               "en\xED nov\xE9") +
           Texts(kind).creationEnding + "\xAB";
}

std::string FileItemText(const std::string& name, Edition edition) {
    return edition == Edition::Classic ? name : "\x95  " + name;
}

std::string NewNameCaption(MenuKind kind, Edition edition) {
    const KindTexts& t = Texts(kind);
    return edition == Edition::Classic ? t.classicCaption : t.caption;
}

const char* NewFileExtension(MenuKind kind) {
    return Texts(kind).newExtension;
}

const char* OldFileExtension(MenuKind kind) {
    return Texts(kind).oldExtension;
}

}  // namespace tisk
