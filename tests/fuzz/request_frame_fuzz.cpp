// Bytes as a peer sends them on the request socket: every complete request is decoded, and its
// encoding gives back the very bytes it came from.
#include <cstdlib>
#include <string>

#include "core/request_frame.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tisk;
    std::string_view rest = fuzz::Bytes(data, size);
    for (;;) {
        Request request;
        std::size_t used = 0;
        const FrameState state = DecodeRequest(rest, request, used);
        if (state != FrameState::Complete) break;
        if (used < kRequestHeaderSize || used > rest.size()) std::abort();
        const Result<std::string> again = EncodeRequest(request);
        if (!again || *again != rest.substr(0, used)) std::abort();
        rest.remove_prefix(used);
    }
    return 0;
}
