#include "stream/page_buffer.h"

namespace tisk {

void SegmentLine(PageBuffer&, const std::string&, Edition) {}
void AlignClosingBlock(PageBuffer&, bool, Edition) {}
void ResetPageBuffer(PageBuffer& page) { page = PageBuffer{.fieldWidth = page.fieldWidth}; }

}  // namespace tisk
