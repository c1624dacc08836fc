#include "definitions/definition.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/cp1250.h"
#include "core/files.h"
#include "core/little_endian.h"
#include "core/numbers.h"
#include "core/real48.h"
#include "core/text.h"

namespace tisk {
namespace {

// Object positions are 16-bit numbers; a file longer than that holds nothing more to read.
constexpr std::size_t kRecordLimit = 65536;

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
    return 2.0;
}

// An older record in the layout of a current one: its whole-millimetre coordinates as reals and
// the rest moved to the current offsets.
std::string FromOldRecord(const std::uint8_t* old) {
    std::string record(kDefinitionRecordSize, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(record.data());
    for (int i = 0; i < 4; ++i) WriteReal48(ReadLeI32(old + 4 * i), out + 6 * i);
    std::memcpy(out + 24, old + 16, 4);    // Colour
    std::memcpy(out + 28, old + 20, 2);    // PenWidth
    std::memcpy(out + 30, old + 22, 248);  // ObjType up to FontSize
    out[278] = old[270];                   // FontStyle
    return record;
}

}  // namespace

TextAlignment AlignmentOf(std::string_view text) {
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
    return "Obr\xE1zek \"" + path + "\" nebyl nalezen.\r" +
           (edition == Edition::Full ? "Proto mus\xED b\xFDt z definice vy\xF8"
                                       "azen."
                                     : "Z definice proto bude vy\xF8"
                                       "azen.");
}

int GraphicDefinition::MmToUnits(double mm) const {
    const double units = mm * UnitsPerMm;
    if (!std::isfinite(units)) return 0;
    return Round(std::clamp(units, double{-kUnitLimit}, double{kUnitLimit}));
}

double GraphicDefinition::UnitsToMm(int units) const {
    if (UnitsPerMm == 0 || !std::isfinite(UnitsPerMm)) return 0;
    return RoundToReal48(units / UnitsPerMm);
}

int GraphicDefinition::CmToUnits(double cm) const {
    return MmToUnits(static_cast<double>(RoundHalfEven(cm * 10)));
}

std::string GraphicDefinition::PathWithExtension(const char* extension) const {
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
    const std::string asItStands = Cp1250ToUtf8(path);
    auto exists = [lookedFor](const std::string& utf8, bool report = true) {
        if (report && lookedFor) lookedFor->push_back(utf8);
        return FileExists(utf8);
    };
    if (exists(asItStands)) return std::string(path);
    // A definition made on another drive: the same path on the program's drive.
    const std::string dir = Utf8ToCp1250(programDir);
    if (!path.empty() && !dir.empty()) {
        std::string moved(path);
        moved[0] = dir[0];
        if (exists(Cp1250ToUtf8(moved), false)) return moved;
    }
    // A path written on Windows: backslashes between the names, a drive letter for the root.
    std::string slashed = asItStands;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    if (slashed.size() >= 2 && slashed[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(slashed[0])))
        slashed.erase(0, 2);
    if (slashed != asItStands && !slashed.empty() && exists(slashed)) return Utf8ToCp1250(slashed);
    // A picture copied beside the program, found by its name as Windows finds it.
    const std::string name = slashed.substr(slashed.rfind('/') + 1);
    if (!programDir.empty() && IsPlainFileName(name)) {
        const std::string beside = ResolveInDir(programDir, name);
        if (exists(beside)) return Utf8ToCp1250(beside);
    }
    return std::nullopt;
}

bool GraphicDefinition::CheckPictureFile(std::string& text) {
    std::vector<std::string> lookedFor;
    if (std::optional<std::string> found = FindPictureFile(text, programDir, &lookedFor)) {
        text = *found;
        return true;
    }
    if (DesignMode && warn) warn(MissingPictureMessage(text, edition));
    missingPictures.push_back({text, std::move(lookedFor)});
    return false;
}

void GraphicDefinition::AddObjectRecord(const std::uint8_t* r) {
    auto obj = std::make_unique<TPaintObj>();
    obj->ObjType = r[30];
    obj->Text = ReadPString(r + 31, kTextCapacity);
    if (obj->ObjType == kPictureObject && !CheckPictureFile(obj->Text)) return;
    obj->X1 = MmToUnits(ReadReal48(r));
    obj->Y1 = MmToUnits(ReadReal48(r + 6));
    obj->X2 = MmToUnits(ReadReal48(r + 12));
    obj->Y2 = MmToUnits(ReadReal48(r + 18));
    obj->Colour = ReadLeI32(r + 24);
    obj->PenWidth = ReadLeU16(r + 28);
    if (obj->ObjType == kPictureObject) {
        obj->ScalePercent = ReadLeU16(r + 232);
        obj->NativeWidth = ClampU16(MmToUnits(ReadLeU16(r + 234)));
        obj->NativeHeight = ClampU16(MmToUnits(ReadLeU16(r + 236)));
    } else {
        obj->FontName = ReadPString(r + 232, kFontNameCapacity);
        obj->Charset = r[273];
        obj->FontSize = ReadLeI32(r + 274);
        obj->FontStyle = r[278];
    }
    objects.push_back(std::move(obj));
}

bool GraphicDefinition::LoadDefinition(const std::string& name) {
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
    if (auto old = read(OldDefinitionPath(), kOldDefinitionRecordSize)) {
        found = true;
        records = SplitRecords(*old, kOldDefinitionRecordSize);
        for (std::size_t i = 1; i < records.size(); ++i)
            records[i] = FromOldRecord(reinterpret_cast<const std::uint8_t*>(records[i].data()));
    } else if (auto current = read(DefinitionPath(), kDefinitionRecordSize)) {
        found = true;
        records = SplitRecords(*current, kDefinitionRecordSize);
    }

    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto* r = reinterpret_cast<const std::uint8_t*>(records[i].data());
        if (i == 0) {
            DefinitionWidth = ReadReal48(r);
            DefinitionHeight = ReadReal48(r + 6);
            if (DesignMode && updateLayout) updateLayout();
        } else {
            AddObjectRecord(r);
        }
    }

    if (DefinitionWidth == 0 && kind == DefinitionKind::GraphicElement) DefinitionWidth = 5.0;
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

    std::string bytes((objects.size() + 1) * kDefinitionRecordSize, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    WriteReal48(DefinitionWidth, out);
    WriteReal48(DefinitionHeight, out + 6);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const TPaintObj& o = *objects[i];
        std::uint8_t* r = out + (i + 1) * kDefinitionRecordSize;
        WriteReal48(UnitsToMm(o.X1), r);
        WriteReal48(UnitsToMm(o.Y1), r + 6);
        WriteReal48(UnitsToMm(o.X2), r + 12);
        WriteReal48(UnitsToMm(o.Y2), r + 18);
        WriteLeI32(r + 24, o.Colour);
        WriteLeU16(r + 28, o.PenWidth);
        r[30] = o.ObjType;
        WritePString(r + 31, kTextCapacity, o.Text);
        if (o.ObjType == kPictureObject) {
            WriteLeU16(r + 232, o.ScalePercent);
            WriteLeU16(r + 234, ClampU16(RoundHalfEven(UnitsToMm(o.NativeWidth))));
            WriteLeU16(r + 236, ClampU16(RoundHalfEven(UnitsToMm(o.NativeHeight))));
        } else {
            WritePString(r + 232, kFontNameCapacity, o.FontName);
            r[273] = o.Charset;
            WriteLeI32(r + 274, o.FontSize);
            r[278] = o.FontStyle;
        }
    }

    // The new file takes the place of the old one only once it is complete.
    if (Status written = ReplaceFile(path, bytes); !written) return written;
    const std::string old = OldDefinitionPath();
    if (!old.empty() && FileExists(old)) RemoveFile(old);
    Modified = false;
    return {};
}

}  // namespace tisk
