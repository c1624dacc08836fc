#include "pdf/title.h"

namespace tisk {

std::string FindPdfTitle(const std::string&) { return {}; }

}  // namespace tisk
