// The wire protocol in one place: every command code and acknowledged
// code, every payload's length, and for each message that carries values
// the record it is decoded into and a table of its fields.  One generic
// decoder (and encoder) walks the tables; the monitor page, the chart, the
// recording, the replay, the sensor page and the parameter pages loop over
// the same rows.  To add a field: its record field, then its row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Command codes (frame bytes 2 and 3, link/frame.h).
enum {
    COMMAND_REQUEST = 0,      // to the controller: a request, payload sub-code, 0
    COMMAND_REALTIME = 1,     // from it: real-time data, streamed unasked
    COMMAND_SENSOR_1 = 2,     // from it: sensor-check record 1
    COMMAND_SENSOR_2 = 3,     // from it: sensor-check record 2 (GPS)
    COMMAND_CALIBRATION = 4,  // to it: start a calibration
    COMMAND_CONFIG = 5,       // to it the configuration write, from it the reply
    COMMAND_RESET = 6,        // to it: restart, payload 0, 0
    COMMAND_ACK = 15,         // from it: acknowledgement of a command
};

// Sub-codes of a request (payload byte 0 of COMMAND_REQUEST): what the
// controller is asked to send.
enum {
    REQUEST_SENSOR_1 = 2,  // one COMMAND_SENSOR_1 record
    REQUEST_SENSOR_2 = 3,  // one COMMAND_SENSOR_2 record
    REQUEST_CONFIG = 5,    // the configuration reply
};

// Calibration codes (payload byte 0 of COMMAND_CALIBRATION); the same
// numbers stand for these calibrations in the pending-command slot
// CalibFlag (link/state.h).
enum {
    CALIB_COMPASS = 1,
    CALIB_RANGE = 4,    // stick range, with the countdown on MONITOR_PAGE
    CALIB_REVERSE = 5,  // channel reverse: byte 2 carries the reverse flags
    CALIB_CENTER = 6,   // stick centre
};

// Acknowledged codes (payload bytes 0 and 1 of COMMAND_ACK, u16).
enum {
    ACK_CALIBRATION = 4,   // a calibration finished
    ACK_CONFIG_WRITE = 5,  // the configuration write was taken
    ACK_RESET = 6,         // the restart is under way
};

// Payload lengths.  A received frame may carry more than its record; the
// bytes behind it are ignored.
enum {
    REQUEST_LENGTH = 2,        // sub-code, 0
    RESET_LENGTH = 2,          // 0, 0
    CALIB_LENGTH = 2,          // calibration code, 0
    CALIB_REVERSE_LENGTH = 3,  // CALIB_REVERSE, 0, reverse flags
    ACK_LENGTH = 2,            // the acknowledged code
    REALTIME_LENGTH = 29,
    SENSOR1_LENGTH = 31,
    SENSOR2_LENGTH = 22,
    CONFIG_WRITE_LENGTH = 38,
    CONFIG_REPLY_LENGTH = 54,
};

// How a field lies in its payload: little-endian, two's complement.
enum FieldType {
    FIELD_U8,
    FIELD_S8,
    FIELD_U16,
    FIELD_S16,
    FIELD_U32,
    FIELD_S32,
    FIELD_BYTES,  // `length` bytes carried as they are
};

// One field of a message.  Rows name their members (designated
// initializers, in this order); a member a row leaves out takes the
// default given here.
struct FieldRow {
    const char *key = "";         // stable English name: the recording's
                                  // column ("raw_" + key for the value as
                                  // received), or the record field's name
    uint16_t offset = 0;          // first byte in the payload
    FieldType type = FIELD_U8;
    uint16_t length = 0;          // FIELD_BYTES: its bytes; else 0 (the
                                  // type gives the width)
    double scale = 1;             // field = shown value x scale, so the page
                                  // shows field / scale: 10 shows tenths,
                                  // -10 tenths with the sign flipped, 0.5
                                  // twice the field
    int decimals = 0;             // as the page shows it; 0: a whole number
    const char *english = "";     // caption, as the page or a message names it
    const char *chinese = "";
    const char *unit = "";        // "V", "°", "ms", or "" for none
    const char *rawEnglish = "";  // caption of the value as received, where
    const char *rawChinese = "";  //   a view shows it so (raw_ columns)
    size_t at = 0;                // offset of its field in the record
    size_t width = 0;             // bytes of that field: the payload's width
};

// A row's place in its record: `.at` and `.width` of `Record::field`.
#define FIELD_IN(Record, field) .at = offsetof(Record, field), .width = sizeof(Record::field)

// ---------------------------------------------------------------------------
// Real-time data (COMMAND_REALTIME, REALTIME_LENGTH bytes), streamed by the
// controller.  The record keeps the values as received, unscaled.
struct RealTimeRecord {
    int16_t readout1, readout2, readout3, readout4;  // offsets 0 to 7, /10
    int16_t readout5, readout6;                      // 8 to 11, shown -value/10
    int16_t readout7;                                // 12, /10
    uint8_t readout8;                                // 14, /10 (0.0 to 25.5)
    int16_t readout9;                                // 15 (odd offset), /100
    int8_t stick1, stick2, stick3, stick4;           // 17 to 20
    int8_t doubled1, doubled2, doubled3, doubled4;   // 21 to 24, shown x2
    uint8_t barLevel;                                // 25: lit bar indicators
    uint16_t statusFlags;                            // 26: flag bits
    uint8_t calibStatus;                             // 28: calibration status
};

#define REALTIME_AT(field) FIELD_IN(RealTimeRecord, field)

// In payload order.  The first MONITOR_SERIES_COUNT rows (monitor/series.h)
// are the values MONITOR_PAGE shows as numbers, the chart plots and a
// recording stores as shown: the first 17 in the displays MONITOR_READOUT_1
// to MONITOR_DOUBLED_4 (the sticks with the reverse preview), the level as
// the bar.  The flags light the flag indicators and the calibration status
// names the status text.  Every row is a raw_ column of a recording.
inline constexpr FieldRow REALTIME_FIELDS[] = {
    {.key = "readout1", .offset = 0, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Readout 1", .chinese = "读数 1",
     .rawEnglish = "Raw readout 1", .rawChinese = "原始读数 1", REALTIME_AT(readout1)},
    {.key = "readout2", .offset = 2, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Readout 2", .chinese = "读数 2",
     .rawEnglish = "Raw readout 2", .rawChinese = "原始读数 2", REALTIME_AT(readout2)},
    {.key = "readout3", .offset = 4, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Readout 3", .chinese = "读数 3",
     .rawEnglish = "Raw readout 3", .rawChinese = "原始读数 3", REALTIME_AT(readout3)},
    {.key = "readout4", .offset = 6, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Readout 4", .chinese = "读数 4",
     .rawEnglish = "Raw readout 4", .rawChinese = "原始读数 4", REALTIME_AT(readout4)},
    {.key = "readout5", .offset = 8, .type = FIELD_S16, .scale = -10, .decimals = 1,
     .english = "Readout 5", .chinese = "读数 5",
     .rawEnglish = "Raw readout 5", .rawChinese = "原始读数 5", REALTIME_AT(readout5)},
    {.key = "readout6", .offset = 10, .type = FIELD_S16, .scale = -10, .decimals = 1,
     .english = "Readout 6", .chinese = "读数 6",
     .rawEnglish = "Raw readout 6", .rawChinese = "原始读数 6", REALTIME_AT(readout6)},
    {.key = "readout7", .offset = 12, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Readout 7", .chinese = "读数 7",
     .rawEnglish = "Raw readout 7", .rawChinese = "原始读数 7", REALTIME_AT(readout7)},
    {.key = "readout8", .offset = 14, .type = FIELD_U8, .scale = 10, .decimals = 1,
     .english = "Readout 8", .chinese = "读数 8",
     .rawEnglish = "Raw readout 8", .rawChinese = "原始读数 8", REALTIME_AT(readout8)},
    {.key = "readout9", .offset = 15, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Readout 9", .chinese = "读数 9",
     .rawEnglish = "Raw readout 9", .rawChinese = "原始读数 9", REALTIME_AT(readout9)},
    {.key = "stick1", .offset = 17, .type = FIELD_S8, .english = "Stick 1", .chinese = "摇杆 1",
     .rawEnglish = "Raw stick 1", .rawChinese = "原始摇杆 1", REALTIME_AT(stick1)},
    {.key = "stick2", .offset = 18, .type = FIELD_S8, .english = "Stick 2", .chinese = "摇杆 2",
     .rawEnglish = "Raw stick 2", .rawChinese = "原始摇杆 2", REALTIME_AT(stick2)},
    {.key = "stick3", .offset = 19, .type = FIELD_S8, .english = "Stick 3", .chinese = "摇杆 3",
     .rawEnglish = "Raw stick 3", .rawChinese = "原始摇杆 3", REALTIME_AT(stick3)},
    {.key = "stick4", .offset = 20, .type = FIELD_S8, .english = "Stick 4", .chinese = "摇杆 4",
     .rawEnglish = "Raw stick 4", .rawChinese = "原始摇杆 4", REALTIME_AT(stick4)},
    {.key = "value1", .offset = 21, .type = FIELD_S8, .scale = 0.5,
     .english = "Value 1", .chinese = "数值 1",
     .rawEnglish = "Raw value 1", .rawChinese = "原始数值 1", REALTIME_AT(doubled1)},
    {.key = "value2", .offset = 22, .type = FIELD_S8, .scale = 0.5,
     .english = "Value 2", .chinese = "数值 2",
     .rawEnglish = "Raw value 2", .rawChinese = "原始数值 2", REALTIME_AT(doubled2)},
    {.key = "value3", .offset = 23, .type = FIELD_S8, .scale = 0.5,
     .english = "Value 3", .chinese = "数值 3",
     .rawEnglish = "Raw value 3", .rawChinese = "原始数值 3", REALTIME_AT(doubled3)},
    {.key = "value4", .offset = 24, .type = FIELD_S8, .scale = 0.5,
     .english = "Value 4", .chinese = "数值 4",
     .rawEnglish = "Raw value 4", .rawChinese = "原始数值 4", REALTIME_AT(doubled4)},
    {.key = "level", .offset = 25, .type = FIELD_U8, .english = "Level", .chinese = "等级指示",
     .rawEnglish = "Raw level", .rawChinese = "原始等级", REALTIME_AT(barLevel)},
    {.key = "flags", .offset = 26, .type = FIELD_U16, .english = "Flags", .chinese = "标志",
     .rawEnglish = "Raw flags", .rawChinese = "原始标志", REALTIME_AT(statusFlags)},
    {.key = "calib", .offset = 28, .type = FIELD_U8,
     .english = "Calibration status", .chinese = "校准状态",
     .rawEnglish = "Raw calibration status", .rawChinese = "原始校准状态",
     REALTIME_AT(calibStatus)},
};
inline constexpr int REALTIME_FIELD_COUNT = int(std::size(REALTIME_FIELDS));

// ---------------------------------------------------------------------------
// Sensor check (COMMAND_SENSOR_1 and _2, one record for each request), shown
// on SENSOR_PAGE.  The records keep the values as received.
struct Sensor1Record {
    int16_t value1, value2, value3, value4, value5, value6;      // /100
    int16_t value7, value8, value9, value10, value11, value12;   // /10
    uint8_t value13;                                             // /10
    uint16_t value14;                                            // /10, odd offset 25
    int16_t value15, value16;                                    // /100
};

struct Sensor2Record {
    int32_t coord1, coord2;        // degrees x 10,000,000
    int16_t gpsValue1, gpsValue2;  // /100
    uint32_t timeOfWeek;           // GPS time of week, milliseconds
    uint8_t gpsValue3;             // as received
    int8_t gpsValue4, gpsValue5, gpsValue6;  // /100
    int16_t gpsValue7;             // /10
};

#define SENSOR1_AT(field) FIELD_IN(Sensor1Record, field)
#define SENSOR2_AT(field) FIELD_IN(Sensor2Record, field)

// In payload order, each shown in SENSOR_VALUE_1 to SENSOR_VALUE_16.
inline constexpr FieldRow SENSOR1_FIELDS[] = {
    {.key = "value1", .offset = 0, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Sensor value 1", .chinese = "传感器数值 1", SENSOR1_AT(value1)},
    {.key = "value2", .offset = 2, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Sensor value 2", .chinese = "传感器数值 2", SENSOR1_AT(value2)},
    {.key = "value3", .offset = 4, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Sensor value 3", .chinese = "传感器数值 3", SENSOR1_AT(value3)},
    {.key = "value4", .offset = 6, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Sensor value 4", .chinese = "传感器数值 4", SENSOR1_AT(value4)},
    {.key = "value5", .offset = 8, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Sensor value 5", .chinese = "传感器数值 5", SENSOR1_AT(value5)},
    {.key = "value6", .offset = 10, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Sensor value 6", .chinese = "传感器数值 6", SENSOR1_AT(value6)},
    {.key = "value7", .offset = 12, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Sensor value 7", .chinese = "传感器数值 7", SENSOR1_AT(value7)},
    {.key = "value8", .offset = 14, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Sensor value 8", .chinese = "传感器数值 8", SENSOR1_AT(value8)},
    {.key = "value9", .offset = 16, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Sensor value 9", .chinese = "传感器数值 9", SENSOR1_AT(value9)},
    {.key = "value10", .offset = 18, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Sensor value 10", .chinese = "传感器数值 10", SENSOR1_AT(value10)},
    {.key = "value11", .offset = 20, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Sensor value 11", .chinese = "传感器数值 11", SENSOR1_AT(value11)},
    {.key = "value12", .offset = 22, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Sensor value 12", .chinese = "传感器数值 12", SENSOR1_AT(value12)},
    {.key = "value13", .offset = 24, .type = FIELD_U8, .scale = 10, .decimals = 1,
     .english = "Sensor value 13", .chinese = "传感器数值 13", SENSOR1_AT(value13)},
    {.key = "value14", .offset = 25, .type = FIELD_U16, .scale = 10, .decimals = 1,
     .english = "Sensor value 14", .chinese = "传感器数值 14", SENSOR1_AT(value14)},
    {.key = "value15", .offset = 27, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Sensor value 15", .chinese = "传感器数值 15", SENSOR1_AT(value15)},
    {.key = "value16", .offset = 29, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Sensor value 16", .chinese = "传感器数值 16", SENSOR1_AT(value16)},
};

// In payload order; the time of week is also shown split into day, hour,
// minute and second (calib/sensor.h).
inline constexpr FieldRow SENSOR2_FIELDS[] = {
    {.key = "coord1", .offset = 0, .type = FIELD_S32, .scale = 10000000, .decimals = 7,
     .english = "Position coordinate 1", .chinese = "位置坐标 1", .unit = "°", SENSOR2_AT(coord1)},
    {.key = "coord2", .offset = 4, .type = FIELD_S32, .scale = 10000000, .decimals = 7,
     .english = "Position coordinate 2", .chinese = "位置坐标 2", .unit = "°", SENSOR2_AT(coord2)},
    {.key = "gpsValue1", .offset = 8, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "GPS value 1", .chinese = "GPS 数值 1", SENSOR2_AT(gpsValue1)},
    {.key = "gpsValue2", .offset = 10, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "GPS value 2", .chinese = "GPS 数值 2", SENSOR2_AT(gpsValue2)},
    {.key = "timeOfWeek", .offset = 12, .type = FIELD_U32,
     .english = "GPS time of week", .chinese = "GPS 周内时间", .unit = "ms",
     SENSOR2_AT(timeOfWeek)},
    {.key = "gpsValue3", .offset = 16, .type = FIELD_U8,
     .english = "GPS value 3", .chinese = "GPS 数值 3", SENSOR2_AT(gpsValue3)},
    {.key = "gpsValue4", .offset = 17, .type = FIELD_S8, .scale = 100, .decimals = 2,
     .english = "GPS value 4", .chinese = "GPS 数值 4", SENSOR2_AT(gpsValue4)},
    {.key = "gpsValue5", .offset = 18, .type = FIELD_S8, .scale = 100, .decimals = 2,
     .english = "GPS value 5", .chinese = "GPS 数值 5", SENSOR2_AT(gpsValue5)},
    {.key = "gpsValue6", .offset = 19, .type = FIELD_S8, .scale = 100, .decimals = 2,
     .english = "GPS value 6", .chinese = "GPS 数值 6", SENSOR2_AT(gpsValue6)},
    {.key = "gpsValue7", .offset = 20, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "GPS value 7", .chinese = "GPS 数值 7", SENSOR2_AT(gpsValue7)},
};

// ---------------------------------------------------------------------------
// The configuration (COMMAND_CONFIG): the parameter block written to the
// controller (CONFIG_WRITE_LENGTH bytes) and read back from it
// (CONFIG_REPLY_LENGTH bytes).  Both begin with the settings, bytes 0 to
// 25; behind them the write carries the opaque block, the reply the four
// information values and then the opaque block.  The record's "scale" is
// the factor between the value a numeric shows and the integer held here.
struct ConfigRecord {
    uint8_t airframeType;      // 1 to 8; 0 until chosen (BASIC_AIRFRAME_n)
    uint8_t receiverType;      // 1 to 4; 0 until chosen (BASIC_RECEIVER_n)
    uint8_t opaqueBytes[12];   // carried without interpretation
    uint16_t lowVoltage;       // low-battery warning, hundredths of a volt
    uint16_t landingVoltage;   // automatic landing, hundredths of a volt
    uint8_t failsafeMode;      // 1 to 4; 0 until chosen (BASIC_FAILSAFE_n)
    uint8_t byteSetting;       // whole number, scale 1 (BASIC_BYTE_SETTING)
    int16_t attitudeGain;      // scale 100 (GAIN_ATTITUDE)
    int16_t heightGain;        // scale 100 (GAIN_HEIGHT)
    int16_t gpsGain;           // scale 100 (GAIN_GPS)
    int16_t levelVelocity;     // scale 10 (GAIN_LEVEL_VELOCITY)
    int16_t verticalVelocity;  // scale 10 (GAIN_VERTICAL_VELOCITY)
    int16_t gimbalRollGain;    // scale 100 (GAIN_GIMBAL_ROLL)
    int16_t gimbalPitchGain;   // scale 100 (GAIN_GIMBAL_PITCH)
    int16_t gainSettingA;      // scale 1 (GAIN_SETTING_A)
    int16_t gainSettingB;      // scale 1 (GAIN_SETTING_B)
    uint32_t infoValue1;       // reported by the controller, never sent
    uint32_t infoValue2;       //   (GAIN_INFO_1 to GAIN_INFO_4)
    uint32_t infoValue3;
    uint32_t infoValue4;
};

#define CONFIG_AT(field) FIELD_IN(ConfigRecord, field)

// Bytes 0 to 25 of both payloads.  The captions are the names a message or
// a mark gives the setting.
inline constexpr FieldRow CONFIG_SETTINGS_FIELDS[] = {
    {.key = "airframeType", .offset = 0, .type = FIELD_U8,
     .english = "Airframe", .chinese = "机架类型", CONFIG_AT(airframeType)},
    {.key = "receiverType", .offset = 1, .type = FIELD_U8,
     .english = "Receiver", .chinese = "接收机", CONFIG_AT(receiverType)},
    {.key = "lowVoltage", .offset = 2, .type = FIELD_U16, .scale = 100, .decimals = 2,
     .english = "Low-battery warning", .chinese = "低电压报警", .unit = "V",
     CONFIG_AT(lowVoltage)},
    {.key = "landingVoltage", .offset = 4, .type = FIELD_U16, .scale = 100, .decimals = 2,
     .english = "Auto-landing voltage", .chinese = "自动降落电压", .unit = "V",
     CONFIG_AT(landingVoltage)},
    {.key = "failsafeMode", .offset = 6, .type = FIELD_U8,
     .english = "Failsafe", .chinese = "失控保护", CONFIG_AT(failsafeMode)},
    {.key = "byteSetting", .offset = 7, .type = FIELD_U8,
     .english = "Setting", .chinese = "设定值", CONFIG_AT(byteSetting)},
    {.key = "attitudeGain", .offset = 8, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Attitude gain", .chinese = "姿态感度", CONFIG_AT(attitudeGain)},
    {.key = "heightGain", .offset = 10, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Height gain", .chinese = "高度感度", CONFIG_AT(heightGain)},
    {.key = "gpsGain", .offset = 12, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "GPS gain", .chinese = "GPS感度", CONFIG_AT(gpsGain)},
    {.key = "levelVelocity", .offset = 14, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Horizontal velocity", .chinese = "水平速度", CONFIG_AT(levelVelocity)},
    {.key = "verticalVelocity", .offset = 16, .type = FIELD_S16, .scale = 10, .decimals = 1,
     .english = "Vertical velocity", .chinese = "垂直速度", CONFIG_AT(verticalVelocity)},
    {.key = "gimbalRollGain", .offset = 18, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Gimbal roll", .chinese = "云台横滚", CONFIG_AT(gimbalRollGain)},
    {.key = "gimbalPitchGain", .offset = 20, .type = FIELD_S16, .scale = 100, .decimals = 2,
     .english = "Gimbal pitch", .chinese = "云台俯仰", CONFIG_AT(gimbalPitchGain)},
    {.key = "gainSettingA", .offset = 22, .type = FIELD_S16,
     .english = "Setting A", .chinese = "设定值 A", CONFIG_AT(gainSettingA)},
    {.key = "gainSettingB", .offset = 24, .type = FIELD_S16,
     .english = "Setting B", .chinese = "设定值 B", CONFIG_AT(gainSettingB)},
};

// What follows the settings in the write, and in the reply.
inline constexpr FieldRow CONFIG_WRITE_TAIL_FIELDS[] = {
    {.key = "opaqueBytes", .offset = 26, .type = FIELD_BYTES, .length = 12,
     .english = "Reserved block", .chinese = "保留数据块", CONFIG_AT(opaqueBytes)},
};
inline constexpr FieldRow CONFIG_REPLY_TAIL_FIELDS[] = {
    {.key = "infoValue1", .offset = 26, .type = FIELD_U32,
     .english = "Value 1", .chinese = "数值 1", CONFIG_AT(infoValue1)},
    {.key = "infoValue2", .offset = 30, .type = FIELD_U32,
     .english = "Value 2", .chinese = "数值 2", CONFIG_AT(infoValue2)},
    {.key = "infoValue3", .offset = 34, .type = FIELD_U32,
     .english = "Value 3", .chinese = "数值 3", CONFIG_AT(infoValue3)},
    {.key = "infoValue4", .offset = 38, .type = FIELD_U32,
     .english = "Value 4", .chinese = "数值 4", CONFIG_AT(infoValue4)},
    {.key = "opaqueBytes", .offset = 42, .type = FIELD_BYTES, .length = 12,
     .english = "Reserved block", .chinese = "保留数据块", CONFIG_AT(opaqueBytes)},
};

// The rows of `first`, then those of `second`.
template <size_t FIRST, size_t SECOND>
consteval std::array<FieldRow, FIRST + SECOND> JoinFields(const FieldRow (&first)[FIRST],
                                                          const FieldRow (&second)[SECOND])
{
    std::array<FieldRow, FIRST + SECOND> rows{};
    for (size_t k = 0; k < FIRST; ++k)
        rows[k] = first[k];
    for (size_t k = 0; k < SECOND; ++k)
        rows[FIRST + k] = second[k];
    return rows;
}

inline constexpr auto CONFIG_WRITE_FIELDS = JoinFields(CONFIG_SETTINGS_FIELDS, CONFIG_WRITE_TAIL_FIELDS);
inline constexpr auto CONFIG_REPLY_FIELDS = JoinFields(CONFIG_SETTINGS_FIELDS, CONFIG_REPLY_TAIL_FIELDS);

// The row of `key` among `rows`, found while compiling: a key that no row
// has does not compile.
consteval const FieldRow &FindField(std::span<const FieldRow> rows, std::string_view key)
{
    for (const FieldRow &row : rows)
        if (key == row.key)
            return row;
    throw "no field of that key";
}

// ---------------------------------------------------------------------------
// The generic codec over a table's rows.  `payload` holds at least the
// message's length; `record` is the message's record.

// Bytes the field fills in its payload: 1, 2 or 4 by its type, `length`
// for FIELD_BYTES.
constexpr size_t FieldWidth(const FieldRow &row)
{
    switch (row.type) {
    case FIELD_U8: case FIELD_S8: return 1;
    case FIELD_U16: case FIELD_S16: return 2;
    case FIELD_U32: case FIELD_S32: return 4;
    case FIELD_BYTES: return row.length;
    }
    return 0;
}

// The field of `payload` as a number, sign-extended for the signed types;
// 0 for FIELD_BYTES.
long long FieldValue(const FieldRow &row, const uint8_t *payload);

// Whether `value` fits the field's type (0 to 255 for FIELD_U8, -128 to
// 127 for FIELD_S8 and so on); never for FIELD_BYTES.
bool FieldValueFits(const FieldRow &row, long long value);

// Puts the low bits of `value` into the field's bytes of `payload`
// (nothing for FIELD_BYTES).
void PutFieldValue(const FieldRow &row, long long value, uint8_t *payload);

// The record's field of the row as a number, as FieldValue reads it from
// the payload; 0 for FIELD_BYTES.
long long RecordFieldOf(const FieldRow &row, const void *record);

// What the page shows for the field's value: value / scale.
inline double ShownFieldValue(const FieldRow &row, long long value)
{
    return double(value) / row.scale;
}

// Decodes every row's field of `payload` into its place in `record`; the
// record's other bytes stay as they were.
void DecodeFields(std::span<const FieldRow> rows, const uint8_t *payload, void *record);

// Encodes every row's field of `record` into its place in `payload`; the
// payload's other bytes stay as they were.
void EncodeFields(std::span<const FieldRow> rows, const void *record, uint8_t *payload);
