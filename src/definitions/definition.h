#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/edition.h"
#include "core/record.h"
#include "core/status.h"

namespace tisk {

// Header 0, footer 1, graphic element 2, banner 4 (3 stands for font sets in the settings window).
enum class DefinitionKind : int { Header = 0, Footer = 1, GraphicElement = 2, Banner = 4 };

enum ObjectType : std::uint8_t {
    kPictureObject = 1,
    kLineObject = 2,
    kRectangleObject = 3,
    kRoundRectObject = 4,
    kTextObject = 5,
    kEllipseObject = 6,
};

// Last character of a text object's Text that sets its alignment.
constexpr char kRightMark = '\x01';
constexpr char kCentreMark = '\x02';

// One drawing object of a definition; coordinates in canvas units of the target it was loaded
// for. A new object has all fields zero.
struct TPaintObj {
    std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::int32_t Colour = 0;
    std::uint16_t PenWidth = 0;
    std::uint8_t ObjType = 0;
    std::string Text;      // at most 200, code page 1250; pictures: the image file's path
    std::string FontName;  // at most 40
    std::uint8_t Charset = 0;
    std::int32_t FontSize = 0;
    std::uint8_t FontStyle = 0;
    std::uint16_t ScalePercent = 0;
    std::uint16_t NativeWidth = 0, NativeHeight = 0;
};

// Where a text object stands in its box, from the last character of its text.
enum class TextAlignment { Left = 0, Right = 1, Centre = 2 };
TextAlignment AlignmentOf(std::string_view text);
// The text without its alignment mark.
std::string VisibleText(std::string_view text);

// Record sizes of the current and the older definition files.
constexpr std::size_t kDefinitionRecordSize = 279;
constexpr std::size_t kOldDefinitionRecordSize = 271;
constexpr std::size_t kDefinitionNameLimit = 30;
constexpr std::size_t kTextCapacity = 200;
constexpr std::size_t kFontNameCapacity = 40;

// Where the fields of the records lie: the size record, an object record (a text's font at its
// end), a picture's fields in the place of the font, the object record of the older files. The
// one description that reads and writes each.
std::vector<RecordField> SizeRecordLayout();
std::vector<RecordField> ObjectRecordLayout();
std::vector<RecordField> PictureFieldsLayout();
std::vector<RecordField> OldObjectRecordLayout();
// A size record of the width and height in centimetres.
std::string EncodeSizeRecord(double widthCm, double heightCm);

// Coordinates are kept within this many units either way, so that offsets and derived corners
// never overflow, whatever a file holds.
constexpr int kUnitLimit = 1'000'000;

// The warning shown in the designer for a picture whose file is missing (code page 1250).
std::string MissingPictureMessage(const std::string& path, Edition edition);

// A picture object a definition file names whose file was not found where it was looked for:
// the path as stored (code page 1250) and the places looked at (UTF-8).
struct MissingPicture {
    std::string path;
    std::vector<std::string> lookedFor;
};

// The file a picture object's path names: as it stands; on the program's drive (its first
// character that of the program directory); with backslashes as separators and a drive letter
// as the root; else by its file name in the program directory, letter case ignored as on the
// system the definition was made on. `lookedFor` gets the places looked at but for the drive,
// which names no place here but where the path is a local one already.
std::optional<std::string> FindPictureFile(std::string_view path, const std::string& programDir,
                                           std::vector<std::string>* lookedFor = nullptr);

// A loaded graphic definition: its kind, name, size, scale and objects. The designer owns one;
// output drawing loads its own.
class GraphicDefinition {
  public:
    Edition edition = Edition::Full;
    DefinitionKind kind = DefinitionKind::Header;
    std::string DefinitionName;   // code page 1250, at most 30 characters
    double DefinitionWidth = 0;   // centimetres
    double DefinitionHeight = 0;  // centimetres
    double UnitsPerMm = 1;        // canvas units per millimetre of the target
    bool DesignMode = false;
    bool Modified = false;
    std::string programDir;                           // ends with '/', UTF-8
    std::vector<std::unique_ptr<TPaintObj>> objects;  // drawing order
    // The pictures left out at the last load because their files were not found.
    std::vector<MissingPicture> missingPictures;

    // Designer hooks, called only in DesignMode: lay the window out and set UnitsPerMm; open the
    // size dialog of a new graphic element; warn about a picture that is dropped.
    std::function<void()> updateLayout;
    std::function<void()> askSize;
    std::function<void(const std::string& message)> warn;

    // Full path of the file in the current format, UTF-8, matched in letter case as Windows
    // does; empty when the name cannot name a file of the program directory.
    std::string DefinitionPath() const;
    // The same for the older format; empty for banners.
    std::string OldDefinitionPath() const;

    // Replaces the loaded definition; true when a file of it was found. Set kind, DesignMode and
    // (for output) UnitsPerMm first.
    bool LoadDefinition(const std::string& name);
    // Writes the definition in the current format and removes its older file; an error when the
    // file could not be written completely (the previous file is then left as it was).
    Status SaveDefinition();

    int MmToUnits(double mm) const;
    double UnitsToMm(int units) const;
    // A size in centimetres as canvas units, through whole millimetres.
    int CmToUnits(double cm) const;

  private:
    std::string PathWithExtension(const char* extension) const;
    void AddObjectRecord(std::string_view record);
    bool CheckPictureFile(std::string& text);
};

}  // namespace tisk
