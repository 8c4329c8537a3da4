// The table of page values and the helpers every path uses on it; see
// pagevalues.h.
#include "params/pagevalues.h"

#include "app/panelset.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define CONFIG_AT(field) offsetof(ConfigRecord, field)
#define PARA_AT(field) offsetof(SettingsRecord, field)

// To add a page value: its ConfigData and Para fields, then its row here in
// the order in which a reply fills the pages.
// Declared with PAGE_VALUE_COUNT rows: a row more or less does not compile.
const PageValue PAGE_VALUES[] = {
    {.kind = VALUE_SELECTION, .page = &BASIC_PAGE, .control = BASIC_AIRFRAME_1, .count = 8,
     .englishName = "Airframe", .chineseName = "机架类型",
     .configOffset = CONFIG_AT(airframeType), .fieldKind = FIELD_U8,
     .paraOffset = PARA_AT(airframeType), .paraKind = PARA_U16,
     .factory = 1, .unchosenDefault = 1, .otherDisplay = BASIC_AIRFRAME_OTHER,
     .englishOther = "Airframe %u — not one of these", .chineseOther = "机型 %u — 不在上列之中"},
    {.kind = VALUE_SELECTION, .page = &BASIC_PAGE, .control = BASIC_RECEIVER_1, .count = 4,
     .englishName = "Receiver", .chineseName = "接收机",
     .configOffset = CONFIG_AT(receiverType), .fieldKind = FIELD_U8,
     .paraOffset = PARA_AT(receiverType), .paraKind = PARA_U8,
     .factory = 3, .unchosenDefault = 2, .otherDisplay = BASIC_RECEIVER_OTHER,
     .englishOther = "Receiver %u — not one of these", .chineseOther = "接收机 %u — 不在上列之中"},
    {.kind = VALUE_SELECTION, .page = &BASIC_PAGE, .control = BASIC_FAILSAFE_1, .count = 4,
     .englishName = "Failsafe", .chineseName = "失控保护",
     .configOffset = CONFIG_AT(failsafeMode), .fieldKind = FIELD_U8,
     .paraOffset = PARA_AT(failsafeMode), .paraKind = PARA_U16,
     .factory = 1, .unchosenDefault = 1, .otherDisplay = BASIC_FAILSAFE_OTHER,
     .englishOther = "Failsafe %u — not one of these", .chineseOther = "失控保护 %u — 不在上列之中"},
    // Voltages are kept in hundredths on the wire and in tenths in a file.
    {.kind = VALUE_NUMERIC, .page = &BASIC_PAGE, .control = BASIC_LOW_VOLTAGE,
     .englishName = "Low-battery warning", .chineseName = "低电压报警", .unit = "V",
     .configOffset = CONFIG_AT(lowVoltage), .fieldKind = FIELD_U16, .scale = 100,
     .paraOffset = PARA_AT(lowVoltage), .paraKind = PARA_F32, .paraScale = 10,
     .factory = 10.91},
    {.kind = VALUE_NUMERIC, .page = &BASIC_PAGE, .control = BASIC_LANDING_VOLTAGE,
     .englishName = "Auto-landing voltage", .chineseName = "自动降落电压", .unit = "V",
     .configOffset = CONFIG_AT(landingVoltage), .fieldKind = FIELD_U16, .scale = 100,
     .paraOffset = PARA_AT(landingVoltage), .paraKind = PARA_F32, .paraScale = 10,
     .factory = 10.8},
    {.kind = VALUE_WHOLE, .page = &BASIC_PAGE, .control = BASIC_BYTE_SETTING,
     .englishName = "Setting", .chineseName = "设定值",
     .configOffset = CONFIG_AT(byteSetting), .fieldKind = FIELD_U8, .scale = 1,
     .paraOffset = PARA_AT(byteSetting), .paraKind = PARA_U16,
     .factory = 15},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_ATTITUDE,
     .englishName = "Attitude gain", .chineseName = "姿态感度",
     .configOffset = CONFIG_AT(attitudeGain), .fieldKind = FIELD_S16, .scale = 100,
     .paraOffset = PARA_AT(attitudeGain), .paraKind = PARA_F32_TRIPLE,
     .factory = 1.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_HEIGHT,
     .englishName = "Height gain", .chineseName = "高度感度",
     .configOffset = CONFIG_AT(heightGain), .fieldKind = FIELD_S16, .scale = 100,
     .paraOffset = PARA_AT(heightGain), .paraKind = PARA_F32,
     .factory = 1.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_GPS,
     .englishName = "GPS gain", .chineseName = "GPS感度",
     .configOffset = CONFIG_AT(gpsGain), .fieldKind = FIELD_S16, .scale = 100,
     .paraOffset = PARA_AT(gpsGain), .paraKind = PARA_F32,
     .factory = 1.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_LEVEL_VELOCITY,
     .englishName = "Horizontal velocity", .chineseName = "水平速度",
     .configOffset = CONFIG_AT(levelVelocity), .fieldKind = FIELD_S16, .scale = 10,
     .paraOffset = PARA_AT(levelVelocity), .paraKind = PARA_F32,
     .factory = 6.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_VERTICAL_VELOCITY,
     .englishName = "Vertical velocity", .chineseName = "垂直速度",
     .configOffset = CONFIG_AT(verticalVelocity), .fieldKind = FIELD_S16, .scale = 10,
     .paraOffset = PARA_AT(verticalVelocity), .paraKind = PARA_F32,
     .factory = 4.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_GIMBAL_ROLL,
     .englishName = "Gimbal roll", .chineseName = "云台横滚",
     .configOffset = CONFIG_AT(gimbalRollGain), .fieldKind = FIELD_S16, .scale = 100,
     .paraOffset = PARA_AT(gimbalRollGain), .paraKind = PARA_F32,
     .factory = 1.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_GIMBAL_PITCH,
     .englishName = "Gimbal pitch", .chineseName = "云台俯仰",
     .configOffset = CONFIG_AT(gimbalPitchGain), .fieldKind = FIELD_S16, .scale = 100,
     .paraOffset = PARA_AT(gimbalPitchGain), .paraKind = PARA_F32,
     .factory = 1.0},
    {.kind = VALUE_WHOLE, .page = &GAIN_PAGE, .control = GAIN_SETTING_A,
     .englishName = "Setting A", .chineseName = "设定值 A",
     .configOffset = CONFIG_AT(gainSettingA), .fieldKind = FIELD_S16, .scale = 1,
     .paraOffset = PARA_AT(gainSettingA), .paraKind = PARA_F32,
     .factory = 0},
    {.kind = VALUE_WHOLE, .page = &GAIN_PAGE, .control = GAIN_SETTING_B,
     .englishName = "Setting B", .chineseName = "设定值 B",
     .configOffset = CONFIG_AT(gainSettingB), .fieldKind = FIELD_S16, .scale = 1,
     .paraOffset = PARA_AT(gainSettingB), .paraKind = PARA_F32,
     .factory = 0},
    // The controller's own values: shown after a reply or a load only.
    {.kind = VALUE_INFO, .page = &GAIN_PAGE, .control = GAIN_INFO_1,
     .englishName = "Value 1", .chineseName = "数值 1",
     .configOffset = CONFIG_AT(infoValue1), .fieldKind = FIELD_U16,
     .paraOffset = PARA_AT(infoValue1), .paraKind = PARA_I32},
    {.kind = VALUE_INFO, .page = &GAIN_PAGE, .control = GAIN_INFO_2,
     .englishName = "Value 2", .chineseName = "数值 2",
     .configOffset = CONFIG_AT(infoValue2), .fieldKind = FIELD_U16,
     .paraOffset = PARA_AT(infoValue2), .paraKind = PARA_I32},
    {.kind = VALUE_INFO, .page = &GAIN_PAGE, .control = GAIN_INFO_3,
     .englishName = "Value 3", .chineseName = "数值 3",
     .configOffset = CONFIG_AT(infoValue3), .fieldKind = FIELD_U16,
     .paraOffset = PARA_AT(infoValue3), .paraKind = PARA_I32},
    {.kind = VALUE_INFO, .page = &GAIN_PAGE, .control = GAIN_INFO_4,
     .englishName = "Value 4", .chineseName = "数值 4",
     .configOffset = CONFIG_AT(infoValue4), .fieldKind = FIELD_U16,
     .paraOffset = PARA_AT(infoValue4), .paraKind = PARA_I32},
    // The record's fixed fields: no control, no ConfigData field.
    {.kind = VALUE_CONSTANT, .paraOffset = PARA_AT(formatMark), .paraKind = PARA_U8,
     .factory = SETTINGS_FORMAT_MARK},
    {.kind = VALUE_CONSTANT, .paraOffset = PARA_AT(spareFloats), .paraKind = PARA_F32_SEVEN,
     .factory = 0.0},
    {.kind = VALUE_CONSTANT, .paraOffset = PARA_AT(gimbalSpare), .paraKind = PARA_F32,
     .factory = 1.0},
};


const PageValue *FindPageValue(int control)
{
    for (const PageValue &row : PAGE_VALUES)
        if (row.control == control && row.kind != VALUE_CONSTANT)
            return &row;
    return nullptr;
}

uint16_t ConfigFieldBits(const PageValue &row, const ConfigRecord &config)
{
    if (row.kind != VALUE_SELECTION && row.kind != VALUE_NUMERIC && row.kind != VALUE_WHOLE)
        return 0;
    const char *at = reinterpret_cast<const char *>(&config) + row.configOffset;
    switch (row.fieldKind) {
    case FIELD_U8: return *reinterpret_cast<const uint8_t *>(at);
    case FIELD_U16: return *reinterpret_cast<const uint16_t *>(at);
    case FIELD_S16: return uint16_t(*reinterpret_cast<const int16_t *>(at));
    }
    return 0;
}

void StoreConfigFieldBits(const PageValue &row, uint16_t bits, ConfigRecord *config)
{
    if (row.kind != VALUE_SELECTION && row.kind != VALUE_NUMERIC && row.kind != VALUE_WHOLE)
        return;
    char *at = reinterpret_cast<char *>(config) + row.configOffset;
    switch (row.fieldKind) {
    case FIELD_U8: *reinterpret_cast<uint8_t *>(at) = uint8_t(bits); break;
    case FIELD_U16: *reinterpret_cast<uint16_t *>(at) = bits; break;
    case FIELD_S16: *reinterpret_cast<int16_t *>(at) = int16_t(bits); break;
    }
}

uint16_t PageFieldBits(const PageValue &row)
{
    if (row.kind == VALUE_SELECTION)
        return uint16_t(SelectionOrDefault(row, ConfigFieldBits(row, ConfigData)));
    float shown = 0;
    GetCtrlVal(*row.page, row.control, &shown);
    return ControlToField(shown, row.scale, row.fieldKind);
}

unsigned SelectionOrDefault(const PageValue &row, unsigned chosen)
{
    return chosen == 0 ? row.unchosenDefault : chosen;
}

void ShowSelection(int firstButton, int count, unsigned chosen)
{
    for (int number = 1; number <= count; ++number)
        SetCtrlVal(BASIC_PAGE, firstButton + number - 1, unsigned(number) == chosen ? 1 : 0);
}

void ShowSelectionLine(const PageValue &row)
{
    const unsigned held = ConfigFieldBits(row, ConfigData);
    const bool other = held > unsigned(row.count);
    char text[96] = "";
    if (other)
        std::snprintf(text, sizeof text,
                      LanguageSetting == LANGUAGE_ENGLISH ? row.englishOther : row.chineseOther,
                      held);
    SetCtrlVal(*row.page, row.otherDisplay, text);
    SetCtrlAttribute(*row.page, row.otherDisplay, ATTR_VISIBLE, other ? 1 : 0);
}

void ShowSelectionLines(void)
{
    for (const PageValue &row : PAGE_VALUES)
        if (row.kind == VALUE_SELECTION)
            ShowSelectionLine(row);
}

void SetSelection(const PageValue &row, unsigned chosen)
{
    char *at = reinterpret_cast<char *>(&Para) + row.paraOffset;
    if (row.paraKind == PARA_U8)
        *reinterpret_cast<uint8_t *>(at) = uint8_t(chosen);
    else
        *reinterpret_cast<uint16_t *>(at) = uint16_t(chosen);
    StoreConfigFieldBits(row, uint16_t(chosen & 0xFFu), &ConfigData);
    ShowSelection(row.control, row.count, chosen & 0xFFu);
    ShowSelectionLine(row);
}

bool ControlToFieldInRange(double shown, unsigned scale, FieldKind kind, uint16_t *bits)
{
    const int64_t lowest = kind == FIELD_S16 ? -32768 : 0;
    const int64_t highest = kind == FIELD_S16 ? 32767 : kind == FIELD_U8 ? 255 : 65535;
    const float single = float(shown);  // what the numeric will hold
    const int64_t whole = ControlToWhole(single, scale);
    const int64_t kept = std::clamp(whole, lowest, highest);
    *bits = uint16_t(kept & 0xFFFF);
    return kept == whole && !std::isnan(single);
}

void ShowNumericExactly(int page, int control, double value)
{
    double maximum = 0, minimum = 0;
    const float held = float(value);
    if (GetCtrlAttribute(page, control, ATTR_MAX_VALUE, &maximum) == 0 && double(held) > maximum)
        SetCtrlAttribute(page, control, ATTR_MAX_VALUE, double(held));
    if (GetCtrlAttribute(page, control, ATTR_MIN_VALUE, &minimum) == 0 && double(held) < minimum)
        SetCtrlAttribute(page, control, ATTR_MIN_VALUE, double(held));
    SetCtrlVal(page, control, value);
}

void FormatFieldValue(const PageValue &row, uint16_t bits, char *text, size_t size)
{
    if (row.kind == VALUE_SELECTION) {
        // The button's own caption, so the text says what the pilot sees.
        text[0] = '\0';
        if (bits >= 1 && bits <= unsigned(row.count))
            GetCtrlAttribute(*row.page, row.control + bits - 1, ATTR_CAPTION_TEXT, text, size);
        if (text[0] == '\0')
            std::snprintf(text, size, "%u", unsigned(bits));
        return;
    }
    int decimals = 0;
    for (unsigned s = row.scale; s >= 10; s /= 10)
        ++decimals;
    const double value = FieldToControl(bits, row.scale, row.fieldKind);
    std::snprintf(text, size, row.unit[0] != '\0' ? "%.*f %s" : "%.*f%s", decimals, value,
                  row.unit);
}
