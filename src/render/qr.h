#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "render/render_context.h"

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
// A list beyond any real job's size is read only this far.
inline constexpr std::size_t kMaxQrListBytes = 65536 * QrRecord::kSize;
// Where the fields of the record lie: the one description that reads it.
std::vector<RecordField> QrRecordLayout();

// The QR codes of the job's QR list file that belong to the current page.
void DrawPageQrCodes(RenderContext& ctx);
// The symbol as a picture of `size` pixels a module; nullptr when the text cannot be encoded.
PicturePtr MakeQrBitmap(const std::string& text, int margin, int size, int level);
void DrawRotatedText(Canvas& canvas, int x, int y, const std::string& text, int angle);

}  // namespace tisk
