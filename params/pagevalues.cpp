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
    {VALUE_SELECTION, &BASIC_PAGE, BASIC_AIRFRAME_1, 8, "Airframe", "机架类型", "",
     CONFIG_AT(airframeType), FIELD_U8, 1, PARA_AT(airframeType), PARA_U16, 1, 1, 1},
    {VALUE_SELECTION, &BASIC_PAGE, BASIC_RECEIVER_1, 4, "Receiver", "接收机", "",
     CONFIG_AT(receiverType), FIELD_U8, 1, PARA_AT(receiverType), PARA_U8, 1, 3, 2},
    {VALUE_SELECTION, &BASIC_PAGE, BASIC_FAILSAFE_1, 4, "Failsafe", "失控保护", "",
     CONFIG_AT(failsafeMode), FIELD_U8, 1, PARA_AT(failsafeMode), PARA_U16, 1, 1, 1},
    // Voltages are kept in hundredths on the wire and in tenths in a file.
    {VALUE_NUMERIC, &BASIC_PAGE, BASIC_LOW_VOLTAGE, 0, "Low-battery warning", "低电压报警", "V",
     CONFIG_AT(lowVoltage), FIELD_U16, 100, PARA_AT(lowVoltage), PARA_F32, 10, 10.91, 0},
    {VALUE_NUMERIC, &BASIC_PAGE, BASIC_LANDING_VOLTAGE, 0, "Auto-landing voltage", "自动降落电压",
     "V", CONFIG_AT(landingVoltage), FIELD_U16, 100, PARA_AT(landingVoltage), PARA_F32, 10, 10.8,
     0},
    {VALUE_WHOLE, &BASIC_PAGE, BASIC_BYTE_SETTING, 0, "Setting", "设定值", "",
     CONFIG_AT(byteSetting), FIELD_U8, 1, PARA_AT(byteSetting), PARA_U16, 1, 15, 0},
    {VALUE_NUMERIC, &GAIN_PAGE, GAIN_ATTITUDE, 0, "Attitude gain", "姿态感度", "",
     CONFIG_AT(attitudeGain), FIELD_S16, 100, PARA_AT(attitudeGain), PARA_F32_TRIPLE, 1, 1.0, 0},
    {VALUE_NUMERIC, &GAIN_PAGE, GAIN_HEIGHT, 0, "Height gain", "高度感度", "",
     CONFIG_AT(heightGain), FIELD_S16, 100, PARA_AT(heightGain), PARA_F32, 1, 1.0, 0},
    {VALUE_NUMERIC, &GAIN_PAGE, GAIN_GPS, 0, "GPS gain", "GPS感度", "", CONFIG_AT(gpsGain),
     FIELD_S16, 100, PARA_AT(gpsGain), PARA_F32, 1, 1.0, 0},
    {VALUE_NUMERIC, &GAIN_PAGE, GAIN_LEVEL_VELOCITY, 0, "Horizontal velocity", "水平速度", "",
     CONFIG_AT(levelVelocity), FIELD_S16, 10, PARA_AT(levelVelocity), PARA_F32, 1, 6.0, 0},
    {VALUE_NUMERIC, &GAIN_PAGE, GAIN_VERTICAL_VELOCITY, 0, "Vertical velocity", "垂直速度", "",
     CONFIG_AT(verticalVelocity), FIELD_S16, 10, PARA_AT(verticalVelocity), PARA_F32, 1, 4.0, 0},
    {VALUE_NUMERIC, &GAIN_PAGE, GAIN_GIMBAL_ROLL, 0, "Gimbal roll", "云台横滚", "",
     CONFIG_AT(gimbalRollGain), FIELD_S16, 100, PARA_AT(gimbalRollGain), PARA_F32, 1, 1.0, 0},
    {VALUE_NUMERIC, &GAIN_PAGE, GAIN_GIMBAL_PITCH, 0, "Gimbal pitch", "云台俯仰", "",
     CONFIG_AT(gimbalPitchGain), FIELD_S16, 100, PARA_AT(gimbalPitchGain), PARA_F32, 1, 1.0, 0},
    {VALUE_WHOLE, &GAIN_PAGE, GAIN_SETTING_A, 0, "Setting A", "设定值 A", "",
     CONFIG_AT(gainSettingA), FIELD_S16, 1, PARA_AT(gainSettingA), PARA_F32, 1, 0, 0},
    {VALUE_WHOLE, &GAIN_PAGE, GAIN_SETTING_B, 0, "Setting B", "设定值 B", "",
     CONFIG_AT(gainSettingB), FIELD_S16, 1, PARA_AT(gainSettingB), PARA_F32, 1, 0, 0},
    // The controller's own values: shown after a reply or a load only.
    {VALUE_INFO, &GAIN_PAGE, GAIN_INFO_1, 0, "Value 1", "数值 1", "", CONFIG_AT(infoValue1),
     FIELD_U16, 1, PARA_AT(infoValue1), PARA_I32, 1, 0, 0},
    {VALUE_INFO, &GAIN_PAGE, GAIN_INFO_2, 0, "Value 2", "数值 2", "", CONFIG_AT(infoValue2),
     FIELD_U16, 1, PARA_AT(infoValue2), PARA_I32, 1, 0, 0},
    {VALUE_INFO, &GAIN_PAGE, GAIN_INFO_3, 0, "Value 3", "数值 3", "", CONFIG_AT(infoValue3),
     FIELD_U16, 1, PARA_AT(infoValue3), PARA_I32, 1, 0, 0},
    {VALUE_INFO, &GAIN_PAGE, GAIN_INFO_4, 0, "Value 4", "数值 4", "", CONFIG_AT(infoValue4),
     FIELD_U16, 1, PARA_AT(infoValue4), PARA_I32, 1, 0, 0},
    // The record's fixed fields.
    {VALUE_CONSTANT, nullptr, CONTROL_NONE, 0, "", "", "", 0, FIELD_U8, 1, PARA_AT(formatMark),
     PARA_U8, 1, SETTINGS_FORMAT_MARK, 0},
    {VALUE_CONSTANT, nullptr, CONTROL_NONE, 0, "", "", "", 0, FIELD_U8, 1, PARA_AT(spareFloats),
     PARA_F32_SEVEN, 1, 0.0, 0},
    {VALUE_CONSTANT, nullptr, CONTROL_NONE, 0, "", "", "", 0, FIELD_U8, 1, PARA_AT(gimbalSpare),
     PARA_F32, 1, 1.0, 0},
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

unsigned SelectionOrDefault(const PageValue &row, unsigned chosen)
{
    return chosen == 0 ? row.unchosenDefault : chosen;
}

void ShowSelection(int firstButton, int count, unsigned chosen)
{
    if (chosen < 1 || chosen > unsigned(count))
        return;
    for (int number = 1; number <= count; ++number)
        SetCtrlVal(BASIC_PAGE, firstButton + number - 1, number == int(chosen) ? 1 : 0);
}

void SetSelection(const PageValue &row, unsigned chosen)
{
    char *at = reinterpret_cast<char *>(&Para) + row.paraOffset;
    if (row.paraKind == PARA_U8)
        *reinterpret_cast<uint8_t *>(at) = uint8_t(chosen);
    else
        *reinterpret_cast<uint16_t *>(at) = uint16_t(chosen);
    StoreConfigFieldBits(row, uint16_t(chosen & 0xFFu), &ConfigData);
    ShowSelection(row.control, row.count, chosen);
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
    int decimals = 0;
    for (unsigned s = row.scale; s >= 10; s /= 10)
        ++decimals;
    const double value = FieldToControl(bits, row.scale, row.fieldKind);
    std::snprintf(text, size, row.unit[0] != '\0' ? "%.*f %s" : "%.*f%s", decimals, value,
                  row.unit);
}
