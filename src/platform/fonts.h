#pragma once

#include <string>

namespace tisk {

// How a face name of the system's font sets and definitions is set here: an installed family,
// and whether its bold weight stands in for the face's regular one (heavy display faces).
struct FontFace {
    std::string family;  // UTF-8, as the font database knows it
    bool bold = false;
};

// The face for a code page 1250 face name, as the program's fontconfig configuration chooses it
// (FontResolver): an installed or registered family of that name, an alias of the system or the
// user, the program's substitutions, else fontconfig's own choice with one warning a face.
FontFace ResolveFace(const std::string& faceCp1250);
std::string ResolveFamily(const std::string& faceCp1250);

// Registers a TrueType file of the program for this process, with Qt and the face resolver; its
// family names then resolve directly. Returns an id for UnregisterFontFile, or -1 when the file
// cannot be loaded.
int RegisterFontFile(const std::string& path);
void UnregisterFontFile(int id);

}  // namespace tisk
