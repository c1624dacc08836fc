/*
 * Builds enhanced and Windows metafiles in memory as strings of exact bytes. The typed calls only
 * lay out a record's body and pass it to Raw, which pads it, puts size and type in front and
 * returns the writer, so that calls chain. Bytes() joins header, records and end record and fills
 * in the totals, which are known only then. It leaves the writer as it was, so more records may be
 * added afterwards.
 */
#include "metafile_files.h"

#include <bit>

namespace tisk::test {
namespace {

void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Low word first, so the bytes are little-endian on every host: 0x464D4520 becomes 20 45 4D 46,
// which reads " EMF".
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutF32(std::string& out, float v) {
    Put32(out, std::bit_cast<std::uint32_t>(v));
}
void PutText(std::string& out, const std::u16string& text) {
    for (char16_t c : text) Put16(out, c);
}

}  // namespace

// The bounds come from integer division: a frame of 25000 on the default device gives 25000 * 1000
// / (250 * 100) = 1000 pixels. The millimetre sizes must not be zero, and frame times pixels must
// fit an int.
EmfWriter::EmfWriter(int frameRight, int frameBottom, int devicePixelsX, int devicePixelsY,
                     int deviceMmX, int deviceMmY) {
    std::string& h = header_;
    // Bounds in device pixels, the frame, the signature, version, sizes filled in by Bytes().
    for (std::int32_t v :
         {0, 0, frameRight * devicePixelsX / (deviceMmX * 100),
          frameBottom * devicePixelsY / (deviceMmY * 100), 0, 0, frameRight, frameBottom})
        Put32(h, static_cast<std::uint32_t>(v));
    Put32(h, 0x464D4520);
    Put32(h, 0x10000);
    // This field and the next sit at 40 and 44 here, but at 48 and 52 of the file once type and
    // size stand in front. Bytes() patches them there, so a change to the fields above must move
    // those offsets too.
    Put32(h, 0);  // bytes
    Put32(h, 0);  // records
    Put16(h, 8);  // handles
    Put16(h, 0);
    Put32(h, 0);  // description
    Put32(h, 0);
    Put32(h, 0);  // palette entries
    for (int v : {devicePixelsX, devicePixelsY, deviceMmX, deviceMmY})
        Put32(h, static_cast<std::uint32_t>(v));
}

// The size written counts type, size field and padding: a 5-byte body grows to 8 and gives 16.
EmfWriter& EmfWriter::Raw(std::uint32_t type, const std::string& bytes) {
    std::string body = bytes;
    while (body.size() % 4) body += '\0';
    Put32(records_, type);
    Put32(records_, static_cast<std::uint32_t>(8 + body.size()));
    records_ += body;
    ++count_;
    return *this;
}

EmfWriter& EmfWriter::Record(std::uint32_t type, std::initializer_list<std::int32_t> fields) {
    std::string body;
    for (std::int32_t v : fields) Put32(body, static_cast<std::uint32_t>(v));
    return Raw(type, body);
}

EmfWriter& EmfWriter::Polygon(std::uint32_t type, const std::vector<std::pair<int, int>>& points) {
    std::string body;
    for (int i = 0; i < 4; ++i) Put32(body, 0);  // bounds
    Put32(body, static_cast<std::uint32_t>(points.size()));
    // Types 85 to 89 hold 16-bit points. Their coordinates keep only the low 16 bits, so they must
    // lie within -32768 to 32767.
    const bool small = type >= 85 && type <= 89;
    for (const auto& [x, y] : points) {
        if (small) {
            Put16(body, static_cast<std::uint16_t>(x));
            Put16(body, static_cast<std::uint16_t>(y));
        } else {
            Put32(body, static_cast<std::uint32_t>(x));
            Put32(body, static_cast<std::uint32_t>(y));
        }
    }
    return Raw(type, body);
}

EmfWriter& EmfWriter::Font(std::uint32_t slot, int height, int weight, const std::u16string& face,
                           int escapement) {
    std::string body;
    Put32(body, slot);
    for (int v : {height, 0, escapement, escapement, weight})
        Put32(body, static_cast<std::uint32_t>(v));
    // Made from a list of characters, since a string literal would be cut at its first zero.
    body += std::string{'\0', '\0', '\0', static_cast<char>(238), '\0', '\0', '\0', '\0'};
    std::u16string name = face;
    // The face field has a fixed 32 units: a shorter name is filled with zeros, a longer one is
    // cut.
    name.resize(32, u'\0');
    PutText(body, name);
    return Raw(82, body);
}

EmfWriter& EmfWriter::Text(int x, int y, const std::u16string& text,
                           const std::vector<int>& advances, std::uint32_t options) {
    // After type and size: bounds (16), graphics mode, x and y scale, then the text record:
    // reference, count, string offset, options, box (16), advances offset; the string and the
    // advances follow.
    std::string body;
    for (int i = 0; i < 4; ++i) Put32(body, 0);
    Put32(body, 1);
    PutF32(body, 1);
    PutF32(body, 1);
    Put32(body, static_cast<std::uint32_t>(x));
    Put32(body, static_cast<std::uint32_t>(y));
    Put32(body, static_cast<std::uint32_t>(text.size()));
    // Offsets count from the start of the record: 8 bytes of type and size, then 68 of fixed
    // fields. A field added here must change the 68.
    const std::uint32_t stringAt = 8 + 68;
    // Rounded up as the padding below does: three characters take 6 bytes, padded to 8, so the
    // advances start at 76 + 8 = 84.
    const std::uint32_t stringBytes = static_cast<std::uint32_t>((text.size() * 2 + 3) / 4 * 4);
    Put32(body, stringAt);
    Put32(body, options);
    for (int v : {x, y - 100, x + 1000, y + 100}) Put32(body, static_cast<std::uint32_t>(v));
    Put32(body, advances.empty() ? 0 : stringAt + stringBytes);
    std::string s;
    PutText(s, text);
    while (s.size() % 4) s += '\0';
    body += s;
    for (int a : advances) Put32(body, static_cast<std::uint32_t>(a));
    return Raw(84, body);
}

EmfWriter& EmfWriter::StretchDib(int x, int y, int w, int h, const std::string& info,
                                 const std::string& bits, int width, int height) {
    std::string body;
    for (int i = 0; i < 4; ++i) Put32(body, 0);
    // The fixed fields take 72 bytes, so the DIB header starts at 80; the bits follow it without
    // padding.
    const std::uint32_t infoAt = 8 + 72;
    for (std::int32_t v : {x, y, 0, 0, width, height}) Put32(body, static_cast<std::uint32_t>(v));
    Put32(body, infoAt);
    Put32(body, static_cast<std::uint32_t>(info.size()));
    Put32(body, infoAt + static_cast<std::uint32_t>(info.size()));
    Put32(body, static_cast<std::uint32_t>(bits.size()));
    Put32(body, 0);           // the colours are RGB
    Put32(body, 0x00CC0020);  // SRCCOPY
    Put32(body, static_cast<std::uint32_t>(w));
    Put32(body, static_cast<std::uint32_t>(h));
    return Raw(81, body + info + bits);
}

EmfWriter& EmfWriter::WorldTransform(std::uint32_t type, float m11, float m12, float m21, float m22,
                                     float dx, float dy, std::uint32_t mode) {
    std::string body;
    for (float v : {m11, m12, m21, m22, dx, dy}) PutF32(body, v);
    // Only type 36 carries a mode; for others the argument is ignored.
    if (type == 36) Put32(body, mode);
    return Raw(type, body);
}

std::string EmfWriter::Bytes() const {
    std::string eof;
    Put32(eof, 14);
    Put32(eof, 20);
    Put32(eof, 0);
    Put32(eof, 0);
    Put32(eof, 20);
    std::string head;
    Put32(head, 1);
    Put32(head, static_cast<std::uint32_t>(8 + header_.size()));
    head += header_;
    const std::uint32_t total =
        static_cast<std::uint32_t>(head.size() + records_.size() + eof.size());
    for (int i = 0; i < 4; ++i) head[48 + i] = static_cast<char>((total >> (8 * i)) & 0xFF);
    // count_ starts at 1 for the header, and the end record adds one: with no records added, the
    // file states 108 bytes and 2 records.
    for (int i = 0; i < 4; ++i) head[52 + i] = static_cast<char>(((count_ + 1) >> (8 * i)) & 0xFF);
    return head + records_ + eof;
}

WmfWriter::WmfWriter(int left, int top, int right, int bottom, int unitsPerInch)
    : placeable_(true),
      left_(left),
      top_(top),
      right_(right),
      bottom_(bottom),
      inch_(unitsPerInch) {}

WmfWriter::WmfWriter() = default;

WmfWriter& WmfWriter::Raw(std::uint16_t function, const std::string& bytes) {
    std::string body = bytes;
    if (body.size() % 2) body += '\0';
    // Sizes count 16-bit words, three of them for size and function: 4 bytes of parameters give 5.
    Put32(records_, static_cast<std::uint32_t>(3 + body.size() / 2));
    Put16(records_, function);
    records_ += body;
    return *this;
}

WmfWriter& WmfWriter::Record(std::uint16_t function, std::initializer_list<std::int16_t> params) {
    std::string body;
    for (std::int16_t v : params) Put16(body, static_cast<std::uint16_t>(v));
    return Raw(function, body);
}

std::string WmfWriter::Bytes() const {
    std::string out;
    if (placeable_) {
        Put32(out, 0x9AC6CDD7);
        Put16(out, 0);
        for (int v : {left_, top_, right_, bottom_, inch_})
            Put16(out, static_cast<std::uint16_t>(v));
        Put32(out, 0);
        // The checksum is the XOR of the ten words before it, so it is worked out while out holds
        // just those 20 bytes.
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < 20; i += 2)
            sum ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(out[i]) |
                                              static_cast<std::uint8_t>(out[i + 1]) << 8);
        Put16(out, sum);
    }
    // The length is given because the record contains zeros, at which a plain literal would be
    // cut.
    const std::string end = std::string("\3\0\0\0\0\0", 6);
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x300);
    // Counted in words without the placeable header: with no records, (18 + 0 + 6) / 2 = 12.
    Put32(out, static_cast<std::uint32_t>((18 + records_.size() + end.size()) / 2));
    Put16(out, objects_);
    Put32(out, 0);
    Put16(out, 0);
    return out + records_ + end;
}

}  // namespace tisk::test
