#include "platform/fonts.h"

#include <QFontDatabase>
#include <QString>

#include "fonts/font_resolver.h"

namespace tisk {

FontFace ResolveFace(const std::string& faceCp1250) {
    // The program's fontconfig configuration decides, as it does for the PDF writer; an
    // administrator's or a user's alias for the face comes before its substitutions.
    const FaceFile face = FontResolver::Shared().Resolve(faceCp1250, false, false);
    return {face.family, face.boldFace};
}

std::string ResolveFamily(const std::string& faceCp1250) {
    return ResolveFace(faceCp1250).family;
}

int RegisterFontFile(const std::string& path) {
    FontResolver::Shared().AddFontFile(path);
    return QFontDatabase::addApplicationFont(QString::fromStdString(path));
}

void UnregisterFontFile(int id) {
    if (id >= 0) QFontDatabase::removeApplicationFont(id);
}

}  // namespace tisk
