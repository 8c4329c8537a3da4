// The generic codec over the field tables; see protocol.h.
#include "link/protocol.h"

#include "link/byteorder.h"

#include <cstring>

// Widening to long long lets one return type hold both the full FIELD_U32 range and negative
// numbers.
long long FieldValue(const FieldRow &row, const uint8_t *payload)
{
    const uint8_t *at = payload + row.offset;
    switch (row.type) {
    case FIELD_U8: return at[0];
    // The cast brings the sign back: byte 0xFF gives -1, not 255.
    case FIELD_S8: return int8_t(at[0]);
    case FIELD_U16: return GetU16(at);
    case FIELD_S16: return GetS16(at);
    case FIELD_U32: return GetU32(at);
    case FIELD_S32: return int32_t(GetU32(at));
    case FIELD_BYTES: return 0;
    }
    return 0;
}

bool FieldValueFits(const FieldRow &row, long long value)
{
    switch (row.type) {
    case FIELD_U8: return value >= 0 && value <= 0xFF;
    case FIELD_S8: return value >= -0x80 && value <= 0x7F;
    case FIELD_U16: return value >= 0 && value <= 0xFFFF;
    case FIELD_S16: return value >= -0x8000 && value <= 0x7FFF;
    case FIELD_U32: return value >= 0 && value <= 0xFFFFFFFFLL;
    // The LL matters: a plain 0x80000000 is unsigned where int has 32 bits, and its negation would
    // stay positive and spoil the lower bound.
    case FIELD_S32: return value >= -0x80000000LL && value <= 0x7FFFFFFF;
    case FIELD_BYTES: return false;
    }
    return false;
}

// Makes no range check: 300 put into a FIELD_U8 is stored as 44. FieldValueFits tells beforehand
// whether a value survives.
void PutFieldValue(const FieldRow &row, long long value, uint8_t *payload)
{
    uint8_t *at = payload + row.offset;
    switch (row.type) {
    // Signed and unsigned types share a case because their low bits are the same: -2 becomes 0xFE,
    // which FieldValue reads back as -2 for FIELD_S8.
    case FIELD_U8: case FIELD_S8: at[0] = uint8_t(value & 0xFF); break;
    case FIELD_U16: case FIELD_S16: PutU16(at, uint16_t(value & 0xFFFF)); break;
    case FIELD_U32: case FIELD_S32: PutU32(at, uint32_t(value & 0xFFFFFFFF)); break;
    case FIELD_BYTES: break;
    }
}

namespace {

// The native number of type T at `at`, wherever it lies.
template <typename T>
T NativeAt(const uint8_t *at)
{
    T value;
    // Copying needs no alignment and respects the aliasing rules, which reading through a cast
    // pointer would not.
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Writes `value` as a native number at `at`, wherever it lies.
template <typename T>
void PutNativeAt(uint8_t *at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

}  // namespace

long long RecordFieldOf(const FieldRow &row, const void *record)
{
    // The place comes from row.at, not row.offset, as the compiler may pad the record: readout9 is
    // at payload byte 15 but, with two-byte alignment, at record byte 16.
    const uint8_t *at = static_cast<const uint8_t *>(record) + row.at;
    switch (row.type) {
    case FIELD_U8: return NativeAt<uint8_t>(at);
    case FIELD_S8: return NativeAt<int8_t>(at);
    case FIELD_U16: return NativeAt<uint16_t>(at);
    case FIELD_S16: return NativeAt<int16_t>(at);
    case FIELD_U32: return NativeAt<uint32_t>(at);
    case FIELD_S32: return NativeAt<int32_t>(at);
    case FIELD_BYTES: return 0;
    }
    return 0;
}

// The row's type alone decides how many bytes are written and row.width is not consulted, so a
// record field must be as wide as its type or its neighbours are overwritten.
void DecodeFields(std::span<const FieldRow> rows, const uint8_t *payload, void *record)
{
    uint8_t *base = static_cast<uint8_t *>(record);
    for (const FieldRow &row : rows) {
        const uint8_t *from = payload + row.offset;
        uint8_t *to = base + row.at;
        switch (row.type) {
        case FIELD_U8: case FIELD_S8: *to = *from; break;
        // Signed fields are stored as the unsigned bit pattern: 0xFFF6 in an int16_t field reads
        // as -10.
        case FIELD_U16: case FIELD_S16: PutNativeAt(to, GetU16(from)); break;
        case FIELD_U32: case FIELD_S32: PutNativeAt(to, GetU32(from)); break;
        case FIELD_BYTES: std::memcpy(to, from, row.length); break;
        }
    }
}

// Mirrors DecodeFields, turning native numbers into payload byte order: a lowVoltage of 1110
// (0x0456) goes out as 0x56, 0x04 at bytes 2 and 3.
void EncodeFields(std::span<const FieldRow> rows, const void *record, uint8_t *payload)
{
    const uint8_t *base = static_cast<const uint8_t *>(record);
    for (const FieldRow &row : rows) {
        const uint8_t *from = base + row.at;
        uint8_t *to = payload + row.offset;
        switch (row.type) {
        case FIELD_U8: case FIELD_S8: *to = *from; break;
        case FIELD_U16: case FIELD_S16: PutU16(to, NativeAt<uint16_t>(from)); break;
        case FIELD_U32: case FIELD_S32: PutU32(to, NativeAt<uint32_t>(from)); break;
        case FIELD_BYTES: std::memcpy(to, from, row.length); break;
        }
    }
}
