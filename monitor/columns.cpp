// The columns of a flight recording; see columns.h.
#include "monitor/columns.h"

#include "link/byteorder.h"

const RecordCaption RECORD_TIME_COLUMN = {"time_ms", "Time (ms)", "时间（毫秒）"};
const RecordCaption RECORD_STATUS_COLUMN = {"status", "Status", "状态"};
const RecordCaption RECORD_FLAGS_COLUMN = {"flags", "Flags", "标志"};

const RecordRawColumn RECORD_RAW_COLUMNS[RECORD_RAW_FIELDS] = {
    {{"raw_readout1", "Raw readout 1", "原始读数 1"}, 0, RECORD_FIELD_S16},
    {{"raw_readout2", "Raw readout 2", "原始读数 2"}, 2, RECORD_FIELD_S16},
    {{"raw_readout3", "Raw readout 3", "原始读数 3"}, 4, RECORD_FIELD_S16},
    {{"raw_readout4", "Raw readout 4", "原始读数 4"}, 6, RECORD_FIELD_S16},
    {{"raw_readout5", "Raw readout 5", "原始读数 5"}, 8, RECORD_FIELD_S16},
    {{"raw_readout6", "Raw readout 6", "原始读数 6"}, 10, RECORD_FIELD_S16},
    {{"raw_readout7", "Raw readout 7", "原始读数 7"}, 12, RECORD_FIELD_S16},
    {{"raw_readout8", "Raw readout 8", "原始读数 8"}, 14, RECORD_FIELD_U8},
    {{"raw_readout9", "Raw readout 9", "原始读数 9"}, 15, RECORD_FIELD_S16},
    {{"raw_stick1", "Raw stick 1", "原始摇杆 1"}, 17, RECORD_FIELD_S8},
    {{"raw_stick2", "Raw stick 2", "原始摇杆 2"}, 18, RECORD_FIELD_S8},
    {{"raw_stick3", "Raw stick 3", "原始摇杆 3"}, 19, RECORD_FIELD_S8},
    {{"raw_stick4", "Raw stick 4", "原始摇杆 4"}, 20, RECORD_FIELD_S8},
    {{"raw_value1", "Raw value 1", "原始数值 1"}, 21, RECORD_FIELD_S8},
    {{"raw_value2", "Raw value 2", "原始数值 2"}, 22, RECORD_FIELD_S8},
    {{"raw_value3", "Raw value 3", "原始数值 3"}, 23, RECORD_FIELD_S8},
    {{"raw_value4", "Raw value 4", "原始数值 4"}, 24, RECORD_FIELD_S8},
    {{"raw_level", "Raw level", "原始等级"}, 25, RECORD_FIELD_U8},
    {{"raw_flags", "Raw flags", "原始标志"}, 26, RECORD_FIELD_U16},
    {{"raw_calib", "Raw calibration status", "原始校准状态"}, 28, RECORD_FIELD_U8},
};

long long RecordFieldValue(const RecordRawColumn &column, const uint8_t *payload)
{
    const uint8_t *at = payload + column.offset;
    switch (column.type) {
    case RECORD_FIELD_S16: return GetS16(at);
    case RECORD_FIELD_U16: return GetU16(at);
    case RECORD_FIELD_S8: return int8_t(at[0]);
    case RECORD_FIELD_U8: return at[0];
    }
    return 0;
}

bool RecordFieldInRange(const RecordRawColumn &column, long long value)
{
    switch (column.type) {
    case RECORD_FIELD_S16: return value >= -32768 && value <= 32767;
    case RECORD_FIELD_U16: return value >= 0 && value <= 65535;
    case RECORD_FIELD_S8: return value >= -128 && value <= 127;
    case RECORD_FIELD_U8: return value >= 0 && value <= 255;
    }
    return false;
}

void PutRecordField(const RecordRawColumn &column, long long value, uint8_t *payload)
{
    uint8_t *at = payload + column.offset;
    if (column.type == RECORD_FIELD_S16 || column.type == RECORD_FIELD_U16)
        PutU16(at, uint16_t(value & 0xFFFF));
    else
        at[0] = uint8_t(value & 0xFF);
}
