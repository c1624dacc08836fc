/*
 * Both encoders ignore their input and return nullopt, so no symbol results.
 */
#include "platform/symbols.h"

namespace tisk {

std::optional<LinearSymbol> EncodeCode128(std::string_view) { return std::nullopt; }
std::optional<QrMatrix> EncodeQr(std::string_view, int) { return std::nullopt; }

}  // namespace tisk
