/*
 * Builds the binary records of definition files in memory, for tests to write into a directory of
 * their own. The Put helpers overwrite bytes at a given offset of a string that must already be
 * long enough; they never grow it on purpose. Current records are 279 bytes long and old ones 271,
 * with unset bytes left at zero.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files.h"
#include "core/real48.h"
#include "definitions/definition.h"
#include "test_dir.h"

namespace tisk::test {

// A program directory of its own for each test.
class TempDirTest : public ::testing::Test {
  protected:
    // The name is appended to dir as it is, with no separator added.
    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(WriteFileBytes(dir + name, bytes));
    }
    TestDir tmp;
    std::string dir = tmp.path();
};

// Records laid out byte by byte as the files hold them.
inline void PutI32(std::string& r, std::size_t at, std::int32_t v) {
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01. The unsigned cast makes -1 come out
    // as four FF bytes.
    for (int i = 0; i < 4; ++i)
        r[at + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
}
inline void PutU16(std::string& r, std::size_t at, std::uint16_t v) {
    r[at] = static_cast<char>(v & 0xFF);
    r[at + 1] = static_cast<char>(v >> 8);
}
inline void PutReal(std::string& r, std::size_t at, double v) {
    WriteReal48(v, reinterpret_cast<std::uint8_t*>(r.data()) + at);
}
inline void PutStr(std::string& r, std::size_t at, const std::string& s) {
    // A length byte, then the characters, with the rest of the field left as it was. The text must
    // fit its field: in ObjectRecord 200 bytes for the text and 40 for the font name.
    r[at] = static_cast<char>(s.size());
    r.replace(at + 1, s.size(), s);
}

inline std::string SizeRecord(double widthCm, double heightCm) {
    std::string r(279, '\0');
    PutReal(r, 0, widthCm);
    PutReal(r, 6, heightCm);
    return r;
}

struct Obj {
    std::uint8_t type = kRectangleObject;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // mm
    std::int32_t colour = -1;
    std::uint16_t pen = 1;
    std::string text;
    std::string font = "Arial";
    std::int32_t size = 10;
    std::uint8_t style = 0;
    std::uint16_t scale = 100, nativeW = 0, nativeH = 0;  // pictures, mm
};

inline std::string ObjectRecord(const Obj& o) {
    std::string r(279, '\0');
    PutReal(r, 0, o.x1);
    PutReal(r, 6, o.y1);
    PutReal(r, 12, o.x2);
    PutReal(r, 18, o.y2);
    PutI32(r, 24, o.colour);
    PutU16(r, 28, o.pen);
    r[30] = static_cast<char>(o.type);
    PutStr(r, 31, o.text);
    // Bytes from 232 on have two uses: a picture keeps its scale and size there, other types their
    // font. The fields of the other use are ignored.
    if (o.type == kPictureObject) {
        PutU16(r, 232, o.scale);
        PutU16(r, 234, o.nativeW);
        PutU16(r, 236, o.nativeH);
    } else {
        PutStr(r, 232, o.font);
        r[273] = static_cast<char>(238);
        PutI32(r, 274, o.size);
        r[278] = static_cast<char>(o.style);
    }
    return r;
}

inline std::string OldObjectRecord(const Obj& o) {
    const std::string current = ObjectRecord(o);
    std::string r(271, '\0');
    // Coordinates are whole numbers here, so 12.7 becomes 12. Four of them take 16 bytes instead
    // of 24, which moves what follows 8 bytes forward: the colour from 24 to 16, the pen from 28
    // to 20.
    PutI32(r, 0, static_cast<std::int32_t>(o.x1));
    PutI32(r, 4, static_cast<std::int32_t>(o.y1));
    PutI32(r, 8, static_cast<std::int32_t>(o.x2));
    PutI32(r, 12, static_cast<std::int32_t>(o.y2));
    PutI32(r, 16, o.colour);
    PutU16(r, 20, o.pen);
    // Copies bytes 30 to 277, from the type on, to 22 to 269; the style byte then goes from 278 to
    // 270.
    r.replace(22, 248, current, 30, 248);
    r[270] = current[278];
    return r;
}

inline std::string OldSizeRecord(double widthCm, double heightCm) {
    // Unlike old objects, the old size record keeps its 6-byte reals at the same offsets; just the
    // length differs.
    std::string r(271, '\0');
    PutReal(r, 0, widthCm);
    PutReal(r, 6, heightCm);
    return r;
}

}  // namespace tisk::test
