/*
 * Builds and parses the frames exchanged with a host. Encoder and decoder apply the same payload
 * limit, and the decoder can be called again as bytes accumulate.
 */
#include "core/request_frame.h"

#include "core/little_endian.h"

namespace tisk {

Result<std::string> EncodeRequest(const Request& request) {
    if (request.payload.size() > kMaxRequestPayload)
        return Status::Error("payload longer than " + std::to_string(kMaxRequestPayload) +
                             " bytes");
    std::string frame;
    frame.reserve(kRequestHeaderSize + request.payload.size());
    AppendLeU32(frame, request.code);
    AppendLeU32(frame, request.wParam);
    AppendLeU32(frame, static_cast<std::uint32_t>(request.payload.size()));
    frame += request.payload;
    return frame;
}

FrameState DecodeRequest(std::string_view bytes, Request& request, std::size_t& size) {
    if (bytes.size() < kRequestHeaderSize) return FrameState::Incomplete;
    const std::uint32_t length = ReadLeU32(bytes.data() + 8);
    // Checked before waiting for the payload, so an excessive length is refused from the header
    // alone.
    if (length > kMaxRequestPayload) return FrameState::TooLong;
    if (bytes.size() - kRequestHeaderSize < length) return FrameState::Incomplete;
    // The outputs are written only for a whole frame. Bytes beyond `size` are left to the caller:
    // a 5-byte payload gives 17.
    request.code = ReadLeU32(bytes.data());
    request.wParam = ReadLeU32(bytes.data() + 4);
    request.payload.assign(bytes.substr(kRequestHeaderSize, length));
    size = kRequestHeaderSize + length;
    return FrameState::Complete;
}

std::string EncodeAnswer() {
    std::string answer;
    AppendLeU32(answer, 0);
    return answer;
}

}  // namespace tisk
