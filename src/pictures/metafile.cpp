/*
 * Chooses the EMF or WMF reader by the header and leaves the playing to PlayMetafile.
 */
#include "pictures/metafile.h"

#include <algorithm>

#include "pictures/emf.h"
#include "pictures/metafile_player.h"
#include "pictures/wmf.h"

namespace tisk {

void Metafile::Play(Canvas& canvas, const Rect& target) const {
    PlayMetafile(*this, canvas, target);
}

void Metafile::Skip(const std::string& name) {
    // Names stay in the order they were first noted; a repeat is dropped.
    if (std::find(skipped.begin(), skipped.end(), name) == skipped.end()) skipped.push_back(name);
}

std::shared_ptr<const Metafile> ReadMetafile(std::string_view bytes) {
    std::shared_ptr<Metafile> m = IsEmf(bytes) ? ReadEmf(bytes) : ReadWmf(bytes);
    // Negated comparisons, so that a NaN size is refused too.
    if (!m || !(m->widthMm > 0) || !(m->heightMm > 0)) return nullptr;
    return m;
}

}  // namespace tisk
