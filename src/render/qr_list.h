#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/record.h"
#include "render/symbols.h"

namespace tisk {

// Where a QR code's caption stands; other values of the byte put it below.
enum class QrCaptionStyle : std::uint8_t { Above = 0, Below = 1, AlongLeftSide = 2, None = 3 };

// One record of a QR list file (<QrFileName>.QR): a QR code, where it stands on which page and
// its caption.
struct QrRecord {
    static constexpr std::size_t kSize = 551;
    int column = 0;       // QrColumn
    int line = 0;         // QrLine
    int lines = 0;        // QrLines
    int placement = 0;    // QrPlacement
    int page = 0;         // QrPage
    std::string caption;  // QrCaption, code page 1250
    QrCaptionStyle captionStyle = QrCaptionStyle::Above;
    std::string text;  // QrText, up to its first byte 0
};
// The record from its kSize bytes.
QrRecord DecodeQrRecord(std::string_view bytes);
// Where the fields of the record lie: the one description that reads it.
std::vector<RecordField> QrRecordLayout();
// A list beyond any real job's size is read only this far.
inline constexpr std::size_t kMaxQrListBytes = 65536 * QrRecord::kSize;

// The error correction level of a list's symbols (M).
inline constexpr int kListSymbolLevel = 1;

// A job's QR list, read once and indexed by page: each page's whole records in the order of the
// file (a part record at the end is no record), decoded when their page is drawn. The symbols
// of the next page can be encoded beside the drawing of this one, on one thread for the job.
class QrList {
  public:
    QrList();
    explicit QrList(std::string bytes);
    ~QrList();
    QrList(const QrList&) = delete;
    QrList& operator=(const QrList&) = delete;
    // The records of a page; empty for a page without any.
    std::vector<QrRecord> OnPage(std::int64_t page) const;

    // A record with its symbol; nullopt for a text the symbol cannot hold.
    struct Code {
        QrRecord record;
        std::optional<QrMatrix> symbol;
    };
    // The codes of a page, encoded ahead when EncodeAhead() asked for the page last.
    std::vector<Code> Codes(std::int64_t page);
    // Begins encoding the symbols of a page on a thread of its own, where the process may run
    // on more than one CPU; else they are encoded when asked for.
    void EncodeAhead(std::int64_t page);

  private:
    class Encoder;
    std::string bytes_;
    std::unique_ptr<Encoder> ahead_;  // where the process has a CPU for encoding ahead
    // Page and offset of every record that stands on a page, by page and in file order.
    std::vector<std::pair<int, std::size_t>> byPage_;
};

}  // namespace tisk
