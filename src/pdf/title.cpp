#include "pdf/title.h"

#include <algorithm>

#include "core/cp1250.h"
#include "core/files.h"
#include "job/job_text.h"
#include "pdf/accent_table.h"
#include "stream/sequences.h"

namespace tisk {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::string> TitleOfLine(std::string_view line) {
    std::size_t p = line.find(kLargeOn);
    if (p == std::string_view::npos) {
        p = line.find(kEsc);
        if (p == std::string_view::npos || p + 1 >= line.size() || !IsDigit(line[p + 1]))
            return std::nullopt;
    }
    // The sequence found and one more right behind it are passed over, both as plain ones.
    const std::size_t skip = PlainSequenceLength();
    if (p + skip < line.size() && line[p + skip] == kEsc) p += skip;
    const std::size_t start = std::min(p + skip, line.size());
    const std::size_t end = std::min(line.find(kEsc, start), line.size());
    std::string_view title = line.substr(start, end - start);
    if (!title.empty() && title.front() == ' ') title.remove_prefix(1);
    return RecodeText(title, kCp1250Row, kPlainRow);
}

std::optional<std::string> FindPdfTitle(std::istream& jobText) {
    // Lines as the driver reads them.
    std::string line;
    while (ReadJobLine(jobText, line))
        if (auto title = TitleOfLine(line)) return title;
    return std::nullopt;
}

std::optional<std::string> FindPdfTitle(const std::string& jobTextPath) {
    InputFile in(jobTextPath);
    return FindPdfTitle(in.stream());
}

// "/a/x.pdf" gives "/a/x.NM": the dot stays.
std::string TitleFilePath(std::string_view pdfPath, Edition edition) {
    // Three characters, not bytes: a UTF-8 letter is one character.
    std::size_t cut = pdfPath.size();
    for (int n = 0; n < 3 && cut > 0; ++n) {
        --cut;
        while (cut > 0 && (static_cast<unsigned char>(pdfPath[cut]) & 0xC0) == 0x80) --cut;
    }
    return std::string(pdfPath.substr(0, cut)) + (edition == Edition::Classic ? "nm" : "NM");
}

std::string TitleFileBytes(std::string_view title) {
    return Utf8ToCp1250(title) + "\r\n";
}

Status WriteTitleFile(const std::string& pdfPath, std::string_view title, Edition edition) {
    // Replaced whole, so the host never reads half a line.
    return ReplaceFile(TitleFilePath(pdfPath, edition), TitleFileBytes(title));
}

}  // namespace tisk
