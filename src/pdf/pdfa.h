#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tisk {

// What the PDF/A-2b form of a document adds: its metadata as XMP, agreeing with the document
// information, and the sRGB output intent its colours are meant for.

// The document information's date of `when`: "D:20270101150405+01'00'".
std::string PdfDate(std::time_t when);

// The XMP packet of a document (UTF-8 texts) made at `when`, declaring PDF/A part 2,
// conformance B. An empty author gives no dc:creator.
std::string XmpMetadata(std::string_view title, std::string_view author, std::string_view creator,
                        std::string_view producer, std::time_t when);

// The sRGB ICC profile of the system (icc-profiles-free); nullopt when there is none.
std::optional<std::string> SrgbProfile();
// The output intent's dictionary, its profile in object `profile`.
std::string SrgbOutputIntent(int profile);

}  // namespace tisk
