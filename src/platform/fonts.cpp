#include "platform/fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <span>
#include <string_view>

#include "core/cp1250.h"

namespace tisk {

namespace {

// Free families from fonts-liberation(2) and fonts-dejavu standing in for the faces the system
// names. Liberation Sans, Serif and Mono keep the widths of Arial, Times New Roman and Courier
// New; DejaVu Sans is Verdana's width and its condensed cut comes close to Tahoma (and to
// MS Sans Serif, which Tahoma was drawn to match). The condensed faces of the condensed print
// become Liberation Sans Narrow, the heavy condensed display face its bold cut. The program's own
// print faces were drawn for the character grid; DejaVu Sans, the widest of these sans faces,
// fills a grid cell best, so words keep their natural spacing.
struct Substitute {
    std::string_view face;                     // lower case
    std::array<std::string_view, 3> families;  // first installed one wins
    bool bold;
};

constexpr std::string_view kSans = "Liberation Sans";
constexpr std::string_view kNarrow = "Liberation Sans Narrow";
constexpr std::string_view kDejaVu = "DejaVu Sans";
constexpr std::string_view kDejaVuCondensed = "DejaVu Sans Condensed";

constexpr Substitute kTable[] = {
    {"arial", {kSans, kDejaVu, ""}, false},
    {"helvetica", {kSans, kDejaVu, ""}, false},
    {"arial narrow", {kNarrow, kDejaVuCondensed, kSans}, false},
    {"times new roman", {"Liberation Serif", "DejaVu Serif", ""}, false},
    {"times", {"Liberation Serif", "DejaVu Serif", ""}, false},
    {"courier new", {"Liberation Mono", "DejaVu Sans Mono", ""}, false},
    {"courier", {"Liberation Mono", "DejaVu Sans Mono", ""}, false},
    {"verdana", {kDejaVu, kSans, ""}, false},
    {"tahoma", {kDejaVuCondensed, kDejaVu, kSans}, false},
    {"ms sans serif", {kDejaVuCondensed, kDejaVu, kSans}, false},
    {"microsoft sans serif", {kDejaVuCondensed, kDejaVu, kSans}, false},
    {"molit font - alfa", {kDejaVu, kSans, ""}, false},
    {"molit font - sigma", {kDejaVu, kSans, ""}, false},
    {"molit font - omega", {kDejaVu, kSans, ""}, false},
    {"swiss 721 bt", {kSans, kDejaVu, ""}, false},
    {"switzerlandinserat", {kNarrow, kDejaVuCondensed, kSans}, true},
    {"news gothic cnce", {kNarrow, kDejaVuCondensed, kSans}, false},
    {"news gothic ce", {kSans, kDejaVu, ""}, false},
};

constexpr std::array<std::string_view, 2> kDefault = {kSans, kDejaVu};

bool Installed(const QStringList& families, const QString& family) {
    return families.contains(family, Qt::CaseInsensitive);
}

std::string FirstInstalled(const QStringList& families,
                           std::span<const std::string_view> candidates) {
    for (std::string_view c : candidates) {
        if (c.empty()) continue;
        QString family = QString::fromUtf8(c.data(), static_cast<qsizetype>(c.size()));
        if (Installed(families, family)) return std::string(c);
    }
    // Nothing of the list is installed: leave the choice to fontconfig.
    return std::string(candidates.front());
}

}  // namespace

FontFace ResolveFace(const std::string& faceCp1250) {
    const QString face = QString::fromStdString(Cp1250ToUtf8(faceCp1250)).trimmed();
    const QStringList families = QFontDatabase::families();
    // An exact installed family, which also covers the program's registered font files. Qt's
    // own generic names ("Sans Serif") are no real faces and fall through to the table.
    if (!face.isEmpty() && Installed(families, face) &&
        face.compare(QStringLiteral("Sans Serif"), Qt::CaseInsensitive) != 0 &&
        face.compare(QStringLiteral("Serif"), Qt::CaseInsensitive) != 0 &&
        face.compare(QStringLiteral("Monospace"), Qt::CaseInsensitive) != 0) {
        for (const QString& f : families)
            if (f.compare(face, Qt::CaseInsensitive) == 0) return {f.toStdString(), false};
    }
    const std::string key = face.toLower().toStdString();
    for (const Substitute& s : kTable) {
        if (s.face != key) continue;
        return {FirstInstalled(families, s.families), s.bold};
    }
    return {FirstInstalled(families, kDefault), false};
}

std::string ResolveFamily(const std::string& faceCp1250) {
    return ResolveFace(faceCp1250).family;
}

int RegisterFontFile(const std::string& path) {
    return QFontDatabase::addApplicationFont(QString::fromStdString(path));
}

void UnregisterFontFile(int id) {
    if (id >= 0) QFontDatabase::removeApplicationFont(id);
}

}  // namespace tisk
