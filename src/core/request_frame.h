#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/status.h"

namespace tisk {

// The codes a host sends.
enum class RequestCode : std::uint32_t {
    OpenSettings = 2,
    Quit = 3,
    PrintOnPrinter = 5,
    PrintToPdf = 6,
};

// One request of a host: its code, the sender's window and the payload (a job name, code page
// 1250). The code is kept as sent; codes without a meaning are ignored by the handler.
struct Request {
    std::uint32_t code = 0;
    std::uint32_t wParam = 0;
    std::string payload;
};

// On the socket a request is three little-endian u32 (code, wParam, payload length) and the
// payload; a longer payload than this is refused. Each request is answered with one u32 0.
constexpr std::size_t kRequestHeaderSize = 12;
constexpr std::uint32_t kMaxRequestPayload = 65536;
constexpr std::size_t kAnswerSize = 4;

// The request's bytes; an error when the payload is too long.
Result<std::string> EncodeRequest(const Request& request);

enum class FrameState { Incomplete, Complete, TooLong };
// Reads the request at the front of `bytes`. Complete: `request` holds it and `size` the bytes it
// took. Incomplete: more bytes are needed. TooLong: its length field is over the limit and the
// connection is to be dropped.
FrameState DecodeRequest(std::string_view bytes, Request& request, std::size_t& size);

// The answer to a handled request.
std::string EncodeAnswer();

}  // namespace tisk
