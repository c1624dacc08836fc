#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tisk {

// How the bytes of a field of a binary record are read.
enum class FieldType : std::uint8_t {
    U8,
    Bool,  // one byte: 0 off, anything else on
    U16,   // little-endian, like every integer below
    I16,
    I32,
    Real48,    // the 6-byte real
    String,    // a length byte, then the room of the rest of the field (string[size − 1])
    Text,      // text up to its first byte 0, or the whole field (text[size])
    Bytes,     // bytes as they are
    Nested,    // a record of its own kind (a font of a font set)
    Unused,    // bytes nothing reads
    Reserved,  // room written as zeros
};

// A field of a binary record: its name as docs/formats.md gives it, where it lies and how it is
// read. A record's description lists each field once; the same list reads and writes it.
struct RecordField {
    std::string_view name;
    std::size_t offset = 0;
    std::size_t size = 0;
    FieldType type = FieldType::Unused;
};

// The values of fields, at a field's place in a record's bytes (which hold the whole field).
long long ReadNumberField(const std::uint8_t* record, const RecordField& field);
void WriteNumberField(std::uint8_t* record, const RecordField& field, long long value);
double ReadRealField(const std::uint8_t* record, const RecordField& field);
void WriteRealField(std::uint8_t* record, const RecordField& field, double value);
std::string ReadTextField(const std::uint8_t* record, const RecordField& field);
void WriteTextField(std::uint8_t* record, const RecordField& field, std::string_view text);

// A field bound to the member of `Record` that holds its value; a field bound to no member
// (unused or reserved room) is only read past and written as zeros.
template <typename Record>
struct BoundField {
    RecordField field;
    void (*read)(Record&, const std::uint8_t*, const RecordField&) = nullptr;
    void (*write)(const Record&, std::uint8_t*, const RecordField&) = nullptr;
};

namespace record_detail {

template <typename>
struct MemberOf;
template <typename C, typename T>
struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};

template <typename T>
void Read(T& value, const std::uint8_t* record, const RecordField& field) {
    if constexpr (std::is_same_v<T, std::string>) {
        value = ReadTextField(record, field);
    } else if constexpr (std::is_floating_point_v<T>) {
        value = field.type == FieldType::Real48 ? ReadRealField(record, field)
                                                : static_cast<T>(ReadNumberField(record, field));
    } else if constexpr (std::is_same_v<T, bool>) {
        value = ReadNumberField(record, field) != 0;
    } else {
        value = static_cast<T>(ReadNumberField(record, field));
    }
}

template <typename T>
void Write(const T& value, std::uint8_t* record, const RecordField& field) {
    if constexpr (std::is_same_v<T, std::string>) {
        WriteTextField(record, field, value);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (field.type == FieldType::Real48) {
            WriteRealField(record, field, value);
        } else {
            WriteNumberField(record, field, static_cast<long long>(value));
        }
    } else {
        WriteNumberField(record, field, static_cast<long long>(value));
    }
}

}  // namespace record_detail

// The field bound to `Member`.
template <auto Member>
constexpr BoundField<typename record_detail::MemberOf<decltype(Member)>::Class> Bind(
    RecordField field) {
    using Class = typename record_detail::MemberOf<decltype(Member)>::Class;
    return {field,
            [](Class& r, const std::uint8_t* bytes, const RecordField& f) {
                record_detail::Read(r.*Member, bytes, f);
            },
            [](const Class& r, std::uint8_t* bytes, const RecordField& f) {
                record_detail::Write(r.*Member, bytes, f);
            }};
}

// Room of a record that no member holds.
template <typename Record>
constexpr BoundField<Record> Room(RecordField field) {
    return {field};
}

// Reads the fields of a record of `size` bytes from `bytes`: a field of which `bytes` do not
// hold even the first byte keeps the value it has in `record` (its default); of one they hold
// in part, the missing bytes read as 0. Fields beyond `size` are not read.
template <typename Record>
void ReadRecord(std::string_view bytes, std::size_t size,
                std::span<const BoundField<Record>> fields, Record& record) {
    std::vector<std::uint8_t> image(size, 0);
    for (std::size_t i = 0; i < size && i < bytes.size(); ++i)
        image[i] = static_cast<std::uint8_t>(bytes[i]);
    for (const BoundField<Record>& f : fields) {
        if (!f.read || f.field.offset + f.field.size > size || f.field.offset >= bytes.size())
            continue;
        f.read(record, image.data(), f.field);
    }
}

// Writes the fields of a record that lie within `bytes` into them; other bytes stay as they are.
template <typename Record>
void WriteFields(const Record& record, std::string& bytes,
                 std::span<const BoundField<Record>> fields) {
    auto* image = reinterpret_cast<std::uint8_t*>(bytes.data());
    for (const BoundField<Record>& f : fields)
        if (f.write && f.field.offset + f.field.size <= bytes.size())
            f.write(record, image, f.field);
}

// The `size` bytes of a record: its fields within them, zeros elsewhere.
template <typename Record>
std::string WriteRecord(const Record& record, std::size_t size,
                        std::span<const BoundField<Record>> fields) {
    std::string bytes(size, '\0');
    WriteFields(record, bytes, fields);
    return bytes;
}

// The fields of a description alone.
template <typename Record>
std::vector<RecordField> LayoutOf(std::span<const BoundField<Record>> fields) {
    std::vector<RecordField> layout;
    for (const BoundField<Record>& f : fields) layout.push_back(f.field);
    return layout;
}

// The field of a layout with this name; null when there is none.
const RecordField* FindField(std::span<const RecordField> layout, std::string_view name);

}  // namespace tisk
