// The columns of a flight recording that the writer (recording.h) and the
// replay reader (replay.h) share.  A line reads: time_ms, the shown values
// of the series (series.h), status, flags, then every field of
// REALTIME_FIELDS (link/protocol.h) as received, in the table's order, each
// under "raw_" and its key.
#pragma once

#include <cstdint>
#include <string>

#include "link/protocol.h"  // REALTIME_FIELDS, REALTIME_LENGTH

enum {
    RECORD_RAW_FIELDS = REALTIME_FIELD_COUNT,  // one raw_ column each
    RECORD_PAYLOAD_LENGTH = REALTIME_LENGTH,   // the real-time payload
};

// A column's stable English key (what the replay looks for) and its
// caption in each language (what the header shows beside the key).
struct RecordCaption {
    const char *key;
    const char *english;
    const char *chinese;
};
extern const RecordCaption RECORD_TIME_COLUMN;    // time_ms
extern const RecordCaption RECORD_STATUS_COLUMN;  // status: the status text shown

// The flags column: statusFlags as a number, under the field's own key and
// caption.
inline constexpr const FieldRow &RECORD_FLAGS_FIELD = FindField(REALTIME_FIELDS, "flags");

// The key of a field's raw_ column: "raw_readout1".
std::string RawColumnKey(const FieldRow &field);

// Characters of a field's value at most ("-32768"): no real-time field is
// wider than 16 bits.
constexpr int RECORD_FIELD_DIGITS_MOST = 6;
