#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace tisk {

// Code page 1250 text on screen.
QString FromCp1250(std::string_view cp1250);
// Screen text as code page 1250; nullopt when a character has no place in it.
std::optional<std::string> ToCp1250(const QString& text);
// Screen text as code page 1250, characters without a place in it as '?'.
std::string ToCp1250Lossy(const QString& text);

}  // namespace tisk
