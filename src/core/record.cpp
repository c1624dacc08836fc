/*
 * Moves single values between program variables and the bytes of a binary record, each call
 * steered by a RecordField's offset, size and type. The Read and Write templates of the header
 * pick the number, real or text function by the type of the bound member. Nothing here knows the
 * record's length; ReadRecord and WriteFields leave out fields that do not fit before they call
 * in.
 */
#include "core/record.h"

#include <algorithm>
#include <cstring>

#include "core/little_endian.h"
#include "core/real48.h"
#include "core/text.h"

namespace tisk {

long long ReadNumberField(const std::uint8_t* record, const RecordField& field) {
    const std::uint8_t* p = record + field.offset;
    switch (field.type) {
        case FieldType::U8:
        case FieldType::Bool:
            return *p;
        case FieldType::U16:
            return ReadLeU16(p);
        case FieldType::I16:
            // The cast restores the sign: bytes FF FF come as 65535 and become -1, while a U16
            // field keeps 65535.
            return static_cast<std::int16_t>(ReadLeU16(p));
        case FieldType::I32:
            return ReadLeI32(p);
        default:
            return 0;
    }
}

// Narrows without clamping, so only the low bits survive: 300 in a U8 field is stored as 44.
// Callers limit the value first where that matters.
void WriteNumberField(std::uint8_t* record, const RecordField& field, long long value) {
    std::uint8_t* p = record + field.offset;
    switch (field.type) {
        case FieldType::U8:
            *p = static_cast<std::uint8_t>(value);
            break;
        case FieldType::Bool:
            *p = value != 0 ? 1 : 0;
            break;
        case FieldType::U16:
        case FieldType::I16:
            WriteLeU16(p, static_cast<std::uint16_t>(value));
            break;
        case FieldType::I32:
            WriteLeI32(p, static_cast<std::int32_t>(value));
            break;
        default:
            break;
    }
}

double ReadRealField(const std::uint8_t* record, const RecordField& field) {
    return ReadReal48(record + field.offset);
}

void WriteRealField(std::uint8_t* record, const RecordField& field, double value) {
    WriteReal48(value, record + field.offset);
}

std::string ReadTextField(const std::uint8_t* record, const RecordField& field) {
    const auto* p = record + field.offset;
    switch (field.type) {
        case FieldType::String:
            return ReadPString(p, field.size - 1);
        case FieldType::Text: {
            const void* end = std::memchr(p, 0, field.size);
            const std::size_t n = end ? static_cast<const std::uint8_t*>(end) - p : field.size;
            return std::string(reinterpret_cast<const char*>(p), n);
        }
        default:
            return std::string(reinterpret_cast<const char*>(p), field.size);
    }
}

void WriteTextField(std::uint8_t* record, const RecordField& field, std::string_view text) {
    std::uint8_t* p = record + field.offset;
    if (field.type == FieldType::String) {
        WritePString(p, field.size - 1, text);
        return;
    }
    // Clears the whole field first, so a shorter text leaves no old bytes behind it.
    std::memset(p, 0, field.size);
    // A Text field keeps room for the byte 0 that ends it.
    const std::size_t room = field.type == FieldType::Text ? field.size - 1 : field.size;
    std::memcpy(p, text.data(), std::min(text.size(), room));
}

// The result points into `layout`, so it is valid only as long as the storage behind the span.
const RecordField* FindField(std::span<const RecordField> layout, std::string_view name) {
    for (const RecordField& f : layout)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace tisk
