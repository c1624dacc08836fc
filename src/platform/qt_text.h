#pragma once

#include <QString>
#include <string>

#include "core/cp1250.h"

namespace tisk {

// Code page 1250 text of the program as Qt shows it, and back; characters that the code page
// cannot hold become '?'.
inline QString FromCp1250(const std::string& text) {
    return QString::fromStdString(Cp1250ToUtf8(text));
}
inline std::string ToCp1250(const QString& text) {
    return Utf8ToCp1250(text.toStdString());
}

}  // namespace tisk
