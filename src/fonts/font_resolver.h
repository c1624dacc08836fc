#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tisk {

// The font file that stands for a face name, as fontconfig chose it.
struct FaceFile {
    std::string file;    // path of the font file
    int index = 0;       // face within the file
    std::string family;  // UTF-8, the family fontconfig chose
    // The file has no bold or italic cut of the family; the device has to make one.
    bool syntheticBold = false;
    bool syntheticItalic = false;
    // The file's face is a bold cut (a display face the configuration sets in its substitute's
    // bold weight gives one for a regular request).
    bool boldFace = false;
    // When the file stands in for another face and the configuration gives that face's
    // character cell: its ascent and descent in ems, which the device uses in place of the
    // file's own line metrics. 0 for the file's own.
    double cellAscent = 0, cellDescent = 0;
    bool operator==(const FaceFile&) const = default;
};

// Turns the face names of font sets and definitions into font files, through fontconfig with the
// program's configuration (which includes the system's, so an administrator's or a user's alias
// wins over the program's substitutions). Only TrueType outlines are chosen: they are what the PDF
// writer embeds. A face that neither the system nor the configuration provides is substituted as
// fontconfig chooses, with one warning per face for the life of the resolver. The configuration
// may give the character cell of a face (the elements "tiskascent" and "tiskdescent", in ems),
// which a substitute then takes. Thread-safe.
class FontResolver {
  public:
    using Warn = std::function<void(const std::string& line)>;
    // `configFile`: a fontconfig configuration file; empty for the system's own. Warning lines
    // go to `warn`, by default to stderr.
    explicit FontResolver(const std::string& configFile, Warn warn = {});
    ~FontResolver();
    FontResolver(const FontResolver&) = delete;
    FontResolver& operator=(const FontResolver&) = delete;

    // The file for a code page 1250 face name in the given style.
    FaceFile Resolve(std::string_view faceCp1250, bool bold, bool italic);
    // Makes the faces of a font file (the program's own) known by their family names; false when
    // the file cannot be read.
    bool AddFontFile(const std::string& path);

    // The resolver of the process, over ProgramFontConfigFile().
    static FontResolver& Shared();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The program's fontconfig configuration: fontconfig/tisk-fonts.conf beside the executable (a
// build tree), else fontconfig/tisk-fonts.conf in the installed tree's share/tisk; empty
// when neither exists.
std::string ProgramFontConfigFile();

}  // namespace tisk
