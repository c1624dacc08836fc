#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/edition.h"

namespace tisk {

// What the settings window's definition buttons serve. The codes are those the designer gets
// (DefinitionKind); 3 stands for font sets.
enum class MenuKind : int { Header = 0, Footer = 1, GraphicElement = 2, FontSet = 3, Banner = 4 };

// A file name against a pattern of '*' and '?' as Windows matches them, letter case ignored
// (ASCII and the Czech letters). Both UTF-8.
bool MatchesFilePattern(std::string_view name, std::string_view pattern);

// The regular files of `programDir` that the kind's menu lists (*.HL*, *.PA*, *.GP*, *.FON,
// *.BAN), in the order Windows gives them (by name, letter case ignored), each without its last
// four characters, in code page 1250. Names that code page 1250 cannot hold, and names that
// would be empty, are left out: no definition could be opened under them.
std::vector<std::string> ListDefinitionFiles(const std::string& programDir, MenuKind kind);

// Whether the kind's menu starts with the current-name item (header, footer, font set).
bool HasCurrentNameItem(MenuKind kind);

// Item texts, code page 1250.
std::string CurrentNameItemText(MenuKind kind, const std::string& name, Edition edition);
std::string CreationItemText(MenuKind kind);
std::string FileItemText(const std::string& name, Edition edition);

// The name dialog's caption for a new definition of the kind.
std::string NewNameCaption(MenuKind kind, Edition edition);

// Extension of a new file of the kind, and of its older format (null when there is none).
const char* NewFileExtension(MenuKind kind);
const char* OldFileExtension(MenuKind kind);

}  // namespace tisk
