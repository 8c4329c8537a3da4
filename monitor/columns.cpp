// The columns of a flight recording; see columns.h.
#include "monitor/columns.h"

const RecordCaption RECORD_TIME_COLUMN = {"time_ms", "Time (ms)", "时间（毫秒）"};
const RecordCaption RECORD_STATUS_COLUMN = {"status", "Status", "状态"};

namespace {

// Whether every real-time field's value takes RECORD_FIELD_DIGITS_MOST
// characters at most.
constexpr bool RawFieldsFitTheirDigits(void)
{
    for (const FieldRow &field : REALTIME_FIELDS)
        if (FieldWidth(field) > 2)
            return false;
    return true;
}
static_assert(RawFieldsFitTheirDigits(), "a wider field needs more digits in RECORD_LINE_MOST");

}  // namespace

std::string RawColumnKey(const FieldRow &field)
{
    return std::string("raw_") + field.key;
}
