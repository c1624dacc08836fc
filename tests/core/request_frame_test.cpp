/*
 * Fixes the byte layout of a request: code, wParam and payload length as little-endian 32-bit
 * words, then the payload. Encoding is compared with literal bytes, and decoding is run on whole,
 * cut, joined and oversized input to show when it waits for more, accepts or refuses. The integer
 * helpers that build the words and the Status and Result types that carry failures are tested here
 * as well.
 */
#include "core/request_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "core/little_endian.h"

namespace tisk {
namespace {

// Builds a header by hand so that a test can announce a length that EncodeRequest would refuse or
// that does not match the bytes that follow.
std::string Header(std::uint32_t code, std::uint32_t wParam, std::uint32_t length) {
    std::string out;
    AppendLeU32(out, code);
    AppendLeU32(out, wParam);
    AppendLeU32(out, length);
    return out;
}

TEST(RequestFrame, EncodesThreeLittleEndianWordsAndThePayload) {
    const Result<std::string> frame = EncodeRequest({5, 0x01020304, "FAKTURA*"});
    ASSERT_TRUE(frame) << frame.message();
    // The count 12 keeps the zero bytes in the string. The payload is a separate literal because a
    // hex escape would swallow the F and A of FAKTURA as further digits.
    EXPECT_EQ(*frame,
              std::string("\x05\x00\x00\x00\x04\x03\x02\x01\x08\x00\x00\x00", 12) + "FAKTURA*");
    EXPECT_EQ(EncodeAnswer(), std::string(4, '\0'));
}

TEST(RequestFrame, ThePayloadLimitHoldsBothWays) {
    EXPECT_TRUE(EncodeRequest({6, 0, std::string(kMaxRequestPayload, 'x')}));
    const Result<std::string> refused =
        EncodeRequest({6, 0, std::string(kMaxRequestPayload + 1, 'x')});
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(), "payload longer than 65536 bytes");
}

TEST(RequestFrame, Decoding) {
    // The first frame takes 12 + 2 = 14 bytes of the 26; the size reported by the decoder tells a
    // caller where the second begins.
    const std::string two = *EncodeRequest({2, 7, "AB"}) + *EncodeRequest({3, 0, ""});
    struct Row {
        const char* name;
        std::string bytes;
        FrameState state;
        Request request;  // when complete
        std::size_t size;
    } rows[] = {
        {"nothing", "", FrameState::Incomplete, {}, 0},
        {"header cut short", Header(5, 0, 3).substr(0, 11), FrameState::Incomplete, {}, 0},
        {"payload cut short", Header(5, 0, 3) + "AB", FrameState::Incomplete, {}, 0},
        {"empty payload", Header(3, 9, 0), FrameState::Complete, {3, 9, ""}, 12},
        {"the first of two", two, FrameState::Complete, {2, 7, "AB"}, 14},
        {"bytes of every value",
         Header(6, 0, 3) + std::string("\0\xFF*", 3),
         FrameState::Complete,
         {6, 0, std::string("\0\xFF*", 3)},
         15},
        {"largest payload",
         Header(5, 0, kMaxRequestPayload) + std::string(kMaxRequestPayload, 'x'),
         FrameState::Complete,
         {5, 0, std::string(kMaxRequestPayload, 'x')},
         12 + kMaxRequestPayload},
        {"too long, known from the header alone",
         Header(5, 0, kMaxRequestPayload + 1),
         FrameState::TooLong,
         {},
         0},
        {"length with the top bit set", Header(5, 0, 0x80000000u), FrameState::TooLong, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Request request;
        std::size_t size = 0;
        EXPECT_EQ(DecodeRequest(row.bytes, request, size), row.state);
        // Without a complete frame the request and size are not part of what is tested.
        if (row.state != FrameState::Complete) continue;
        EXPECT_EQ(request.code, row.request.code);
        EXPECT_EQ(request.wParam, row.request.wParam);
        EXPECT_EQ(request.payload, row.request.payload);
        EXPECT_EQ(size, row.size);
    }
}

TEST(LittleEndian, FieldsOfEveryWidth) {
    const std::uint8_t bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0xFF, 0x80};
    EXPECT_EQ(ReadLeU16(bytes), 0x1234);
    EXPECT_EQ(ReadLeU32(bytes), 0xFFFE1234u);
    // Bytes FE FF FF 80 read as 0x80FFFFFE; the set top bit must make the signed value negative,
    // 2164260862 - 2^32.
    EXPECT_EQ(ReadLeI32(bytes + 2), static_cast<std::int32_t>(0x80FFFFFEu));
    EXPECT_EQ(ReadLeI32(bytes + 2), -2130706434);
    std::uint8_t out[4] = {};
    WriteLeI32(out, -2);
    EXPECT_EQ(ReadLeU32(out), 0xFFFFFFFEu);
    WriteLeU16(out, 0xBEEF);
    EXPECT_EQ(out[0], 0xEF);
    EXPECT_EQ(out[1], 0xBE);
}

TEST(Status, SuccessOrAReason) {
    const Status ok;
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ok.message().empty());
    const Status failed = Status::Error("no space left");
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.message(), "no space left");
    const Result<int> value = 42;
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 42);
    // A Result is built straight from a value or from a failed Status, whose message it keeps.
    const Result<int> none = Status::Error("not a number");
    EXPECT_FALSE(none);
    EXPECT_EQ(none.message(), "not a number");
}

}  // namespace
}  // namespace tisk
