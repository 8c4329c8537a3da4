// The columns of a flight recording that the writer (recording.h) and the
// replay reader (replay.h) share: the time column, the status and flags
// columns, and the real-time payload's fields as received, one row per
// field.  A line reads: time_ms, the shown values of MONITOR_SERIES
// (series.h), status, flags, then RECORD_RAW_COLUMNS in their order.
#pragma once

#include <cstdint>

enum {
    RECORD_RAW_FIELDS = 20,      // fields of RealTimeRecord, one raw_ column each
    RECORD_PAYLOAD_LENGTH = 29,  // the real-time payload (REALTIME_LENGTH)
};

// A column's stable English key (what the replay looks for) and its
// caption in each language (what the header shows beside the key).
struct RecordCaption {
    const char *key;
    const char *english;
    const char *chinese;
};
extern const RecordCaption RECORD_TIME_COLUMN;    // time_ms
extern const RecordCaption RECORD_STATUS_COLUMN;  // status
extern const RecordCaption RECORD_FLAGS_COLUMN;   // flags

// How a field lies in the payload: little-endian, two's complement.
enum RecordFieldType { RECORD_FIELD_S16, RECORD_FIELD_U8, RECORD_FIELD_S8, RECORD_FIELD_U16 };

// One field of the payload as received.
struct RecordRawColumn {
    RecordCaption caption;  // key raw_...
    int offset;             // first byte in the payload
    RecordFieldType type;
};
// The fields in payload order.  To add a field: a row here.
extern const RecordRawColumn RECORD_RAW_COLUMNS[RECORD_RAW_FIELDS];

// The field `column` of a RECORD_PAYLOAD_LENGTH-byte payload as a number.
long long RecordFieldValue(const RecordRawColumn &column, const uint8_t *payload);

// Whether `value` fits the field's type (0 to 255 for a u8, and so on).
bool RecordFieldInRange(const RecordRawColumn &column, long long value);

// Puts `value` (in range) into the field's bytes of `payload`.
void PutRecordField(const RecordRawColumn &column, long long value, uint8_t *payload);

// Characters of a field's value at most ("-32768").
constexpr int RECORD_FIELD_DIGITS_MOST = 6;
