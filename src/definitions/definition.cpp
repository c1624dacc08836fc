/*
 * Loads, converts and saves graphic definitions, whose files are runs of fixed-size records: the
 * size first, then one record per drawing object. The field tables near the top drive both
 * directions. LoadDefinition brings older records into the current layout, then AddObjectRecord
 * resolves picture paths and turns millimetres into canvas units. SaveDefinition goes the other
 * way and writes only the current format. Both directions depend on UnitsPerMm, which must be set
 * before objects are converted; in design mode the updateLayout hook does this during the load.
 */
#include "definitions/definition.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/real48.h"
#include "core/record.h"

namespace tisk {
namespace {

// Object positions are 16-bit numbers; a file longer than that holds nothing more to read.
constexpr std::size_t kRecordLimit = 65536;

// Limits a value to what a U16 field can hold: 70000 becomes 65535 and -5 becomes 0, where a bare
// cast would turn 70000 into 4464.
std::uint16_t ClampU16(long long value) {
    return static_cast<std::uint16_t>(std::clamp<long long>(value, 0, 65535));
}

double DefaultHeightCm(DefinitionKind kind) {
    switch (kind) {
        case DefinitionKind::Header:
            return 2.0;
        case DefinitionKind::Footer:
            return 1.8;
        case DefinitionKind::GraphicElement:
            return 3.0;
        case DefinitionKind::Banner:
            return 2.5;
    }
    // Reached only when `kind` holds a number that is none of the enumerators.
    return 2.0;
}

using T = FieldType;

// A drawing object as its record holds it: coordinates and the picture's size in millimetres.
struct ObjectRecord {
    // Doubles serve both formats: the current record fills them from 6-byte reals, the older one
    // from whole 32-bit numbers.
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::int32_t Colour = 0;
    std::uint16_t PenWidth = 0;
    std::uint8_t ObjType = 0;
    std::string Text;
    std::string FontName;
    std::uint8_t Charset = 0;
    std::int32_t FontSize = 0;
    std::uint8_t FontStyle = 0;
    // These share record bytes with the font members, so reading a record fills one group and
    // leaves the other at its defaults.
    std::uint16_t ScalePercent = 0, NativeWidth = 0, NativeHeight = 0;
};

struct SizeRecord {
    double DefinitionWidth = 0, DefinitionHeight = 0;
};

// The two reals take 12 bytes and the reserved room 267, together the 279 of a definition record.
// That room is bound to no member, so it is written as zeros.
constexpr BoundField<SizeRecord> kSizeRecord[] = {
    Bind<&SizeRecord::DefinitionWidth>({"DefinitionWidth", 0, 6, T::Real48}),
    Bind<&SizeRecord::DefinitionHeight>({"DefinitionHeight", 6, 6, T::Real48}),
    Room<SizeRecord>({"", 12, 267, T::Reserved}),
};

// An object record: what every object has, then a text's font or, in the same place, a
// picture's scale and size.
constexpr BoundField<ObjectRecord> kObjectRecord[] = {
    Bind<&ObjectRecord::X1>({"X1", 0, 6, T::Real48}),
    Bind<&ObjectRecord::Y1>({"Y1", 6, 6, T::Real48}),
    Bind<&ObjectRecord::X2>({"X2", 12, 6, T::Real48}),
    Bind<&ObjectRecord::Y2>({"Y2", 18, 6, T::Real48}),
    Bind<&ObjectRecord::Colour>({"Colour", 24, 4, T::I32}),
    Bind<&ObjectRecord::PenWidth>({"PenWidth", 28, 2, T::U16}),
    Bind<&ObjectRecord::ObjType>({"ObjType", 30, 1, T::U8}),
    Bind<&ObjectRecord::Text>({"Text", 31, kTextCapacity + 1, T::String}),
};
// The offsets follow from the capacities: Text starts at 31 and takes 201 bytes, so the tail
// begins at 232; FontName takes 41 and ends at 273; FontStyle at 278 is the last of the 279 bytes.
// Changing a capacity moves every later field and breaks existing files.
constexpr BoundField<ObjectRecord> kFontFields[] = {
    Bind<&ObjectRecord::FontName>({"FontName", 232, kFontNameCapacity + 1, T::String}),
    Bind<&ObjectRecord::Charset>({"Charset", 273, 1, T::U8}),
    Bind<&ObjectRecord::FontSize>({"FontSize", 274, 4, T::I32}),
    Bind<&ObjectRecord::FontStyle>({"FontStyle", 278, 1, T::U8}),
};
// Lies over the first six bytes of FontName, so ObjType must be known before bytes 232 to 237 can
// be understood.
constexpr BoundField<ObjectRecord> kPictureFields[] = {
    Bind<&ObjectRecord::ScalePercent>({"ScalePercent", 232, 2, T::U16}),
    Bind<&ObjectRecord::NativeWidth>({"NativeWidth", 234, 2, T::U16}),
    Bind<&ObjectRecord::NativeHeight>({"NativeHeight", 236, 2, T::U16}),
};

// The object record of the older format: whole-millimetre coordinates, then the current
// record's bytes from ObjType to FontSize as they are, then FontStyle.
constexpr BoundField<ObjectRecord> kOldObjectRecord[] = {
    Bind<&ObjectRecord::X1>({"X1", 0, 4, T::I32}),
    Bind<&ObjectRecord::Y1>({"Y1", 4, 4, T::I32}),
    Bind<&ObjectRecord::X2>({"X2", 8, 4, T::I32}),
    Bind<&ObjectRecord::Y2>({"Y2", 12, 4, T::I32}),
    Bind<&ObjectRecord::Colour>({"Colour", 16, 4, T::I32}),
    Bind<&ObjectRecord::PenWidth>({"PenWidth", 20, 2, T::U16}),
    Room<ObjectRecord>({"", 22, 248, T::Bytes}),
    Bind<&ObjectRecord::FontStyle>({"FontStyle", 270, 1, T::U8}),
};

// What follows the fields every object has: a picture's, or a text's font.
std::span<const BoundField<ObjectRecord>> TailFields(const ObjectRecord& r) {
    if (r.ObjType == kPictureObject) return kPictureFields;
    return kFontFields;
}

ObjectRecord ReadObjectRecord(std::string_view bytes) {
    ObjectRecord r;
    // The common fields have to come first, because TailFields chooses by the ObjType this pass
    // has read. A record cut short leaves the fields past its end at zero or empty.
    ReadRecord<ObjectRecord>(bytes, kDefinitionRecordSize, kObjectRecord, r);
    ReadRecord(bytes, kDefinitionRecordSize, TailFields(r), r);
    return r;
}

std::string WriteObjectRecord(const ObjectRecord& r) {
    std::string bytes = WriteRecord<ObjectRecord>(r, kDefinitionRecordSize, kObjectRecord);
    WriteFields(r, bytes, TailFields(r));
    return bytes;
}

// An older record in the layout of a current one: its coordinates and own fields read as
// such; the bytes it shares with the current layout, from ObjType on, put where those are.
std::string FromOldRecord(std::string_view old) {
    // ObjType is not bound in the older table, so it stays 0 here and WriteObjectRecord takes the
    // font tail. That puts FontStyle at byte 278, just behind the shared block copied below.
    ObjectRecord r;
    ReadRecord<ObjectRecord>(old, kOldDefinitionRecordSize, kOldObjectRecord, r);
    std::string record = WriteObjectRecord(r);
    // The temporary layout lives until the end of this statement, so the offset must be copied out
    // now and the pointer not kept. The block of 248 bytes goes from 22 in the older record to 30
    // here and ends at 278, carrying a picture's scale and size as well as a font.
    const std::size_t at = FindField(ObjectRecordLayout(), "ObjType")->offset;
    for (const BoundField<ObjectRecord>& shared : kOldObjectRecord)
        if (shared.field.type == T::Bytes)
            record.replace(at, shared.field.size,
                           old.substr(shared.field.offset, shared.field.size));
    return record;
}

}  // namespace

std::string EncodeSizeRecord(double widthCm, double heightCm) {
    return WriteRecord<SizeRecord>({widthCm, heightCm}, kDefinitionRecordSize, kSizeRecord);
}

std::vector<RecordField> SizeRecordLayout() {
    return LayoutOf<SizeRecord>(kSizeRecord);
}

std::vector<RecordField> ObjectRecordLayout() {
    std::vector<RecordField> layout = LayoutOf<ObjectRecord>(kObjectRecord);
    for (const RecordField& f : LayoutOf<ObjectRecord>(kFontFields)) layout.push_back(f);
    return layout;
}

std::vector<RecordField> PictureFieldsLayout() {
    return LayoutOf<ObjectRecord>(kPictureFields);
}

std::vector<RecordField> OldObjectRecordLayout() {
    return LayoutOf<ObjectRecord>(kOldObjectRecord);
}

TextAlignment AlignmentOf(std::string_view text) {
    // back() needs at least one character, so empty text is settled first.
    if (text.empty()) return TextAlignment::Left;
    if (text.back() == kRightMark) return TextAlignment::Right;
    if (text.back() == kCentreMark) return TextAlignment::Centre;
    return TextAlignment::Left;
}

std::string VisibleText(std::string_view text) {
    if (AlignmentOf(text) != TextAlignment::Left) text.remove_suffix(1);
    return std::string(text);
}

std::string MissingPictureMessage(const std::string& path, Edition edition) {
    // The bytes are code page 1250, not UTF-8. The literals break after \xF8 because the following
    // "a" would otherwise be read as another hexadecimal digit of the escape.
    return "Obr\xE1zek \"" + path + "\" nebyl nalezen.\r" +
           (edition == Edition::Full ? "Proto mus\xED b\xFDt z definice vy\xF8"
                                       "azen."
                                     : "Z definice proto bude vy\xF8"
                                       "azen.");
}

int GraphicDefinition::MmToUnits(double mm) const {
    const double units = mm * UnitsPerMm;
    // Infinity and NaN become 0 here, since clamping would not remove a NaN. Clamping before
    // rounding keeps the result well within int. Halves go to the even neighbour: 5 mm at 0.5
    // units per mm is 2.5 and gives 2.
    if (!std::isfinite(units)) return 0;
    return Round(std::clamp(units, double{-kUnitLimit}, double{kUnitLimit}));
}

double GraphicDefinition::UnitsToMm(int units) const {
    if (UnitsPerMm == 0 || !std::isfinite(UnitsPerMm)) return 0;
    // Rounded to what the 6-byte real can hold, so the value equals the one a saved file gives
    // back.
    return RoundToReal48(units / UnitsPerMm);
}

int GraphicDefinition::CmToUnits(double cm) const {
    // Rounds to whole millimetres before scaling: 2.54 cm is 25.4 mm, taken as 25, which at 4
    // units per mm gives 100 and not 102.
    return MmToUnits(static_cast<double>(RoundHalfEven(cm * 10)));
}

std::string GraphicDefinition::PathWithExtension(const char* extension) const {
    // An empty path stands for "no file": LoadDefinition then finds nothing and SaveDefinition
    // returns an error.
    if (!IsPlainFileName(DefinitionName)) return {};
    return ResolveInDir(programDir, Cp1250ToUtf8(DefinitionName) + extension);
}

std::string GraphicDefinition::DefinitionPath() const {
    switch (kind) {
        case DefinitionKind::Header:
            return PathWithExtension(".HL2");
        case DefinitionKind::Footer:
            return PathWithExtension(".PA2");
        case DefinitionKind::GraphicElement:
            return PathWithExtension(".GP2");
        case DefinitionKind::Banner:
            // Banners have a file only in the full edition; in others the empty path makes loading
            // find nothing and saving fail.
            return edition == Edition::Full ? PathWithExtension(".BAN") : std::string();
    }
    return {};
}

std::string GraphicDefinition::OldDefinitionPath() const {
    switch (kind) {
        case DefinitionKind::Header:
            return PathWithExtension(".HLA");
        case DefinitionKind::Footer:
            return PathWithExtension(".PAT");
        case DefinitionKind::GraphicElement:
            return PathWithExtension(".GPR");
        case DefinitionKind::Banner:
            break;
    }
    return {};
}

std::optional<std::string> FindPictureFile(std::string_view path, const std::string& programDir,
                                           std::vector<std::string>* lookedFor) {
    // Files are looked up by UTF-8 names, while the result goes back in code page 1250, the form
    // in which an object's Text is kept. The first place that has the file wins.
    const std::string asItStands = Cp1250ToUtf8(path);
    auto exists = [lookedFor](const std::string& utf8, bool report = true) {
        // Noted before the test, so after a reported hit the list ends with the place that
        // succeeded.
        if (report && lookedFor) lookedFor->push_back(utf8);
        return FileExists(utf8);
    };
    if (exists(asItStands)) return std::string(path);
    // A definition made on another drive: the same path on the program's drive.
    const std::string dir = Utf8ToCp1250(programDir);
    if (!path.empty() && !dir.empty()) {
        std::string moved(path);
        // Only the first character changes: "D:\img\a.bmp" with a program directory on C: is tried
        // as "C:\img\a.bmp".
        moved[0] = dir[0];
        if (exists(Cp1250ToUtf8(moved), false)) return moved;
    }
    // A path written on Windows: backslashes between the names, a drive letter for the root.
    std::string slashed = asItStands;
    // "D:\img\a.bmp" becomes "/img/a.bmp". The result is tried only if it differs from the path
    // already looked up.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (slashed.size() >= 2 && slashed[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(slashed[0])))
        slashed.erase(0, 2);
    if (slashed != asItStands && !slashed.empty() && exists(slashed)) return Utf8ToCp1250(slashed);
    // A picture copied beside the program, found by its name as Windows finds it.
    const std::string name = slashed.substr(slashed.rfind('/') + 1);
    // For a path without '/', rfind gives npos and adding 1 wraps to 0, so the name is the whole
    // path.
    if (!programDir.empty() && IsPlainFileName(name)) {
        const std::string beside = ResolveInDir(programDir, name);
        if (exists(beside)) return Utf8ToCp1250(beside);
    }
    return std::nullopt;
}

bool GraphicDefinition::CheckPictureFile(std::string& text) {
    std::vector<std::string> lookedFor;
    if (std::optional<std::string> found = FindPictureFile(text, programDir, &lookedFor)) {
        // The path that worked replaces the stored one, so the next save writes it to the file.
        text = *found;
        return true;
    }
    if (DesignMode && warn) warn(MissingPictureMessage(text, edition));
    // Recorded in and out of design mode, whereas the warning needs DesignMode and a hook.
    missingPictures.push_back({text, std::move(lookedFor)});
    return false;
}

void GraphicDefinition::AddObjectRecord(std::string_view record) {
    const ObjectRecord r = ReadObjectRecord(record);
    auto obj = std::make_unique<TPaintObj>();
    obj->ObjType = r.ObjType;
    obj->Text = r.Text;
    // A picture without its file never enters `objects`, so a later save does not write it either.
    if (obj->ObjType == kPictureObject && !CheckPictureFile(obj->Text)) return;
    obj->X1 = MmToUnits(r.X1);
    obj->Y1 = MmToUnits(r.Y1);
    obj->X2 = MmToUnits(r.X2);
    obj->Y2 = MmToUnits(r.Y2);
    obj->Colour = r.Colour;
    obj->PenWidth = r.PenWidth;
    if (obj->ObjType == kPictureObject) {
        obj->ScalePercent = r.ScalePercent;
        // The record gives the picture's size in whole millimetres, the object in canvas units.
        // The product can exceed 16 bits and is limited: 700 mm at 100 units per mm is 70000 and
        // becomes 65535.
        obj->NativeWidth = ClampU16(MmToUnits(r.NativeWidth));
        obj->NativeHeight = ClampU16(MmToUnits(r.NativeHeight));
    } else {
        obj->FontName = r.FontName;
        obj->Charset = r.Charset;
        obj->FontSize = r.FontSize;
        obj->FontStyle = r.FontStyle;
    }
    objects.push_back(std::move(obj));
}

bool GraphicDefinition::LoadDefinition(const std::string& name) {
    // Everything of the previous definition is reset before any file is read, so a name without a
    // file ends as an empty definition of default size and a false result.
    DefinitionName = name.substr(0, kDefinitionNameLimit);
    DefinitionWidth = 0;
    DefinitionHeight = 0;
    objects.clear();
    missingPictures.clear();

    auto read = [](const std::string& path, std::size_t recordSize) -> std::optional<std::string> {
        if (path.empty() || !FileExists(path)) return std::nullopt;
        return ReadFileBytes(path, kRecordLimit * recordSize);
    };
    std::vector<std::string> records;
    bool found = false;
    // The older file wins when both exist, which is why SaveDefinition has to remove it after
    // writing the current one.
    if (auto old = read(OldDefinitionPath(), kOldDefinitionRecordSize)) {
        found = true;
        records = SplitRecords(*old, kOldDefinitionRecordSize);
        // Starts at 1 because the size record needs no conversion: its two reals are read from the
        // same first 12 bytes in either format.
        for (std::size_t i = 1; i < records.size(); ++i) records[i] = FromOldRecord(records[i]);
    } else if (auto current = read(DefinitionPath(), kDefinitionRecordSize)) {
        found = true;
        records = SplitRecords(*current, kDefinitionRecordSize);
    }

    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i == 0) {
            SizeRecord size;
            ReadRecord<SizeRecord>(records[i], kDefinitionRecordSize, kSizeRecord, size);
            DefinitionWidth = size.DefinitionWidth;
            DefinitionHeight = size.DefinitionHeight;
            // Must run before the first object is added: the hook sets UnitsPerMm, which
            // AddObjectRecord uses for every coordinate.
            if (DesignMode && updateLayout) updateLayout();
        } else {
            AddObjectRecord(records[i]);
        }
    }

    if (DefinitionWidth == 0 && kind == DefinitionKind::GraphicElement) DefinitionWidth = 5.0;
    // Comes into play for a missing file as well as for a stored height of 0. The layout is done
    // with the default height before askSize opens the dialog for a graphic element.
    if (DefinitionHeight == 0) {
        DefinitionHeight = DefaultHeightCm(kind);
        if (DesignMode) {
            if (updateLayout) updateLayout();
            if (kind == DefinitionKind::GraphicElement && askSize) askSize();
        }
    }
    return found;
}

Status GraphicDefinition::SaveDefinition() {
    const std::string path = DefinitionPath();
    if (path.empty())
        return Status::Error("'" + Cp1250ToUtf8(DefinitionName) + "' names no definition file");

    std::string bytes = EncodeSizeRecord(DefinitionWidth, DefinitionHeight);
    for (const auto& obj : objects) {
        const TPaintObj& o = *obj;
        ObjectRecord r;
        // Positions return from whole canvas units, so they are only as fine as the target's
        // scale: 10.3 mm at 2 units per mm was loaded as 21 units and is saved as 10.5 mm.
        r.X1 = UnitsToMm(o.X1);
        r.Y1 = UnitsToMm(o.Y1);
        r.X2 = UnitsToMm(o.X2);
        r.Y2 = UnitsToMm(o.Y2);
        r.Colour = o.Colour;
        r.PenWidth = o.PenWidth;
        r.ObjType = o.ObjType;
        r.Text = o.Text;
        r.ScalePercent = o.ScalePercent;
        // The field holds whole millimetres, so 121 units at 4 per mm, or 30.25 mm, are stored as
        // 30.
        r.NativeWidth = ClampU16(RoundHalfEven(UnitsToMm(o.NativeWidth)));
        r.NativeHeight = ClampU16(RoundHalfEven(UnitsToMm(o.NativeHeight)));
        r.FontName = o.FontName;
        r.Charset = o.Charset;
        r.FontSize = o.FontSize;
        r.FontStyle = o.FontStyle;
        // Both the font and the picture members are filled above; WriteObjectRecord writes just
        // the group that ObjType calls for. Text beyond 200 bytes and font names beyond 40 are cut
        // there.
        bytes += WriteObjectRecord(r);
    }

    // The new file takes the place of the old one only once it is complete.
    if (Status written = ReplaceFile(path, bytes); !written) return written;
    const std::string old = OldDefinitionPath();
    // Done only after the new file is in place. While the older file exists, LoadDefinition would
    // read it instead of what was just saved.
    if (!old.empty() && FileExists(old)) RemoveFile(old);
    // The error returns above skip this, so a failed save leaves the definition marked as it was.
    Modified = false;
    return {};
}

}  // namespace tisk
