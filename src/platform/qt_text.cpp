#include "platform/qt_text.h"

#include "core/cp1250.h"

namespace tisk {

QString FromCp1250(std::string_view cp1250) {
    return QString::fromStdString(Cp1250ToUtf8(cp1250));
}

std::optional<std::string> ToCp1250(const QString& text) {
    const std::string utf8 = text.toStdString();
    std::string cp1250 = Utf8ToCp1250(utf8);
    // Characters without a place become '?', which the round trip gives away.
    if (Cp1250ToUtf8(cp1250) != utf8) return std::nullopt;
    return cp1250;
}

std::string ToCp1250Lossy(const QString& text) {
    return Utf8ToCp1250(text.toStdString());
}

}  // namespace tisk
