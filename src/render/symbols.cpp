#include "render/symbols.h"

#include <zint.h>

#include <memory>

namespace tisk {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

// zint keeps each encoded row as a bit string, eight modules a byte, least significant first.
bool ModuleSet(const zint_symbol& s, int row, int column) {
    return ((s.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

// The symbol encoded from raw bytes, or null when zint refuses the data.
SymbolPtr Encode(int symbology, int option1, std::string_view data) {
    if (data.empty() || data.size() > 7089) return nullptr;
    SymbolPtr s(ZBarcode_Create());
    if (!s) return nullptr;
    s->symbology = symbology;
    s->input_mode = DATA_MODE;
    s->option_1 = option1;
    s->show_hrt = 0;
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size()));
    if (rc >= ZINT_ERROR || s->width <= 0 || s->rows <= 0) return nullptr;
    return s;
}

}  // namespace

std::optional<QrMatrix> EncodeQr(std::string_view text, int level) {
    if (level < 0 || level > 3) return std::nullopt;
    SymbolPtr s = Encode(BARCODE_QRCODE, level + 1, text);
    if (!s || s->width != s->rows || s->width > 177) return std::nullopt;
    QrMatrix out;
    out.size = s->width;
    out.dark.resize(static_cast<std::size_t>(out.size) * out.size);
    for (int y = 0; y < out.size; ++y)
        for (int x = 0; x < out.size; ++x)
            out.dark[static_cast<std::size_t>(y) * out.size + x] = ModuleSet(*s, y, x);
    return out;
}

}  // namespace tisk
