// The table of page values and the helpers every path uses on it; see
// pagevalues.h.
#include "params/pagevalues.h"

#include "app/panelset.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Maps each setting between its control on a page, its bits in ConfigData and its field in Para,
// driven by one table whose rows carry the offsets, widths and scales. Fields are reached by
// casting at a row's byte offset, so a width that disagrees with the record would read or
// overwrite neighbouring bytes. A selection is held in ConfigData and its buttons and side line
// are redrawn from the stored or chosen number, while a numeric's current value is read from its
// control and converted by the row's scale. SetSelection updates both global records before it
// redraws, because the side line reads ConfigData back.
#define PARA_AT(field) offsetof(SettingsRecord, field)

// A row's ConfigData field as the configuration's field table gives it
// (link/protocol.h): the name a message gives the setting in both
// languages, its unit, its place in ConfigRecord, its width and its scale.
#define CONFIG_FIELD(name)                                                              \
    .englishName = FindField(CONFIG_REPLY_FIELDS, #name).english,                      \
    .chineseName = FindField(CONFIG_REPLY_FIELDS, #name).chinese,                      \
    .unit = FindField(CONFIG_REPLY_FIELDS, #name).unit,                                \
    .configOffset = FindField(CONFIG_REPLY_FIELDS, #name).at,                          \
    .fieldKind = FindField(CONFIG_REPLY_FIELDS, #name).type,                           \
    .scale = unsigned(FindField(CONFIG_REPLY_FIELDS, #name).scale)

// To add a page value: its ConfigData and Para fields, its row in the
// configuration's field table, then its row here in the order in which a
// reply fills the pages.
// Declared with PAGE_VALUE_COUNT rows: a row more or less does not compile.
const PageValue PAGE_VALUES[] = {
    {.kind = VALUE_SELECTION, .page = &BASIC_PAGE, .control = BASIC_AIRFRAME_1, .count = 8,
     CONFIG_FIELD(airframeType),
     .paraOffset = PARA_AT(airframeType), .paraKind = PARA_U16,
     .factory = 1, .unchosenDefault = 1, .otherDisplay = BASIC_AIRFRAME_OTHER,
     .englishOther = "Airframe %u — not one of these", .chineseOther = "机型 %u — 不在上列之中"},
    {.kind = VALUE_SELECTION, .page = &BASIC_PAGE, .control = BASIC_RECEIVER_1, .count = 4,
     CONFIG_FIELD(receiverType),
     .paraOffset = PARA_AT(receiverType), .paraKind = PARA_U8,
     .factory = 3, .unchosenDefault = 2, .otherDisplay = BASIC_RECEIVER_OTHER,
     .englishOther = "Receiver %u — not one of these", .chineseOther = "接收机 %u — 不在上列之中"},
    {.kind = VALUE_SELECTION, .page = &BASIC_PAGE, .control = BASIC_FAILSAFE_1, .count = 4,
     CONFIG_FIELD(failsafeMode),
     .paraOffset = PARA_AT(failsafeMode), .paraKind = PARA_U16,
     .factory = 1, .unchosenDefault = 1, .otherDisplay = BASIC_FAILSAFE_OTHER,
     .englishOther = "Failsafe %u — not one of these", .chineseOther = "失控保护 %u — 不在上列之中"},
    // Voltages are kept in hundredths on the wire and in tenths in a file.
    {.kind = VALUE_NUMERIC, .page = &BASIC_PAGE, .control = BASIC_LOW_VOLTAGE,
     CONFIG_FIELD(lowVoltage),
     .paraOffset = PARA_AT(lowVoltage), .paraKind = PARA_F32, .paraScale = 10,
     .factory = 10.91},
    {.kind = VALUE_NUMERIC, .page = &BASIC_PAGE, .control = BASIC_LANDING_VOLTAGE,
     CONFIG_FIELD(landingVoltage),
     .paraOffset = PARA_AT(landingVoltage), .paraKind = PARA_F32, .paraScale = 10,
     .factory = 10.8},
    {.kind = VALUE_WHOLE, .page = &BASIC_PAGE, .control = BASIC_BYTE_SETTING,
     CONFIG_FIELD(byteSetting),
     .paraOffset = PARA_AT(byteSetting), .paraKind = PARA_U16,
     .factory = 15},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_ATTITUDE,
     CONFIG_FIELD(attitudeGain),
     .paraOffset = PARA_AT(attitudeGain), .paraKind = PARA_F32_TRIPLE,
     .factory = 1.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_HEIGHT,
     CONFIG_FIELD(heightGain),
     .paraOffset = PARA_AT(heightGain), .paraKind = PARA_F32,
     .factory = 1.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_GPS,
     CONFIG_FIELD(gpsGain),
     .paraOffset = PARA_AT(gpsGain), .paraKind = PARA_F32,
     .factory = 1.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_LEVEL_VELOCITY,
     CONFIG_FIELD(levelVelocity),
     .paraOffset = PARA_AT(levelVelocity), .paraKind = PARA_F32,
     .factory = 6.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_VERTICAL_VELOCITY,
     CONFIG_FIELD(verticalVelocity),
     .paraOffset = PARA_AT(verticalVelocity), .paraKind = PARA_F32,
     .factory = 4.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_GIMBAL_ROLL,
     CONFIG_FIELD(gimbalRollGain),
     .paraOffset = PARA_AT(gimbalRollGain), .paraKind = PARA_F32,
     .factory = 1.0},
    {.kind = VALUE_NUMERIC, .page = &GAIN_PAGE, .control = GAIN_GIMBAL_PITCH,
     CONFIG_FIELD(gimbalPitchGain),
     .paraOffset = PARA_AT(gimbalPitchGain), .paraKind = PARA_F32,
     .factory = 1.0},
    {.kind = VALUE_WHOLE, .page = &GAIN_PAGE, .control = GAIN_SETTING_A,
     CONFIG_FIELD(gainSettingA),
     .paraOffset = PARA_AT(gainSettingA), .paraKind = PARA_F32,
     .factory = 0},
    {.kind = VALUE_WHOLE, .page = &GAIN_PAGE, .control = GAIN_SETTING_B,
     CONFIG_FIELD(gainSettingB),
     .paraOffset = PARA_AT(gainSettingB), .paraKind = PARA_F32,
     .factory = 0},
    // The controller's own values: shown after a reply or a load only.
    {.kind = VALUE_INFO, .page = &GAIN_PAGE, .control = GAIN_INFO_1,
     CONFIG_FIELD(infoValue1),
     .paraOffset = PARA_AT(infoValue1), .paraKind = PARA_I32},
    {.kind = VALUE_INFO, .page = &GAIN_PAGE, .control = GAIN_INFO_2,
     CONFIG_FIELD(infoValue2),
     .paraOffset = PARA_AT(infoValue2), .paraKind = PARA_I32},
    {.kind = VALUE_INFO, .page = &GAIN_PAGE, .control = GAIN_INFO_3,
     CONFIG_FIELD(infoValue3),
     .paraOffset = PARA_AT(infoValue3), .paraKind = PARA_I32},
    {.kind = VALUE_INFO, .page = &GAIN_PAGE, .control = GAIN_INFO_4,
     CONFIG_FIELD(infoValue4),
     .paraOffset = PARA_AT(infoValue4), .paraKind = PARA_I32},
    // The record's fixed fields: no control, no ConfigData field.
    {.kind = VALUE_CONSTANT, .paraOffset = PARA_AT(formatMark), .paraKind = PARA_U8,
     .factory = SETTINGS_FORMAT_MARK},
    {.kind = VALUE_CONSTANT, .paraOffset = PARA_AT(spareFloats), .paraKind = PARA_F32_SEVEN,
     .factory = 0.0},
    {.kind = VALUE_CONSTANT, .paraOffset = PARA_AT(gimbalSpare), .paraKind = PARA_F32,
     .factory = 1.0},
};


// Linear search by control id alone. The page is not compared, so the ids in the table must differ
// across both pages; with a duplicate, the earlier row wins. The pointer leads into the constant
// table and stays valid.
const PageValue *FindPageValue(int control)
{
    // VALUE_CONSTANT rows leave control at 0, so without the kind test a lookup of 0 would return
    // one of them.
    for (const PageValue &row : PAGE_VALUES)
        if (row.control == control && row.kind != VALUE_CONSTANT)
            return &row;
    return nullptr;
}

// Signed and unsigned fields share one 16-bit form, so two values can be compared or stored
// without knowing their sign; FieldToControl needs the row's fieldKind to read them again.
uint16_t ConfigFieldBits(const PageValue &row, const ConfigRecord &config)
{
    // A constant row has configOffset 0 and FIELD_U8 by default, so without this test it would
    // yield the record's first byte as if it were its own.
    if (row.kind != VALUE_SELECTION && row.kind != VALUE_NUMERIC && row.kind != VALUE_WHOLE)
        return 0;
    const char *at = reinterpret_cast<const char *>(&config) + row.configOffset;
    switch (row.fieldKind) {
    case FIELD_U8: return *reinterpret_cast<const uint8_t *>(at);
    case FIELD_U16: return *reinterpret_cast<const uint16_t *>(at);
    // The cast keeps the bit pattern: -3 comes out as 65533, and StoreConfigFieldBits turns 65533
    // back into -3.
    case FIELD_S16: return uint16_t(*reinterpret_cast<const int16_t *>(at));
    default: return 0;  // no setting is wider, or a block
    }
}

void StoreConfigFieldBits(const PageValue &row, uint16_t bits, ConfigRecord *config)
{
    // The same test as in ConfigFieldBits, and more important here: a constant row would overwrite
    // the first byte of the record.
    if (row.kind != VALUE_SELECTION && row.kind != VALUE_NUMERIC && row.kind != VALUE_WHOLE)
        return;
    char *at = reinterpret_cast<char *>(config) + row.configOffset;
    switch (row.fieldKind) {
    // Only the low byte is kept, so 300 would be stored as 44. A caller that must not wrap has to
    // bring the value into range first.
    case FIELD_U8: *reinterpret_cast<uint8_t *>(at) = uint8_t(bits); break;
    case FIELD_U16: *reinterpret_cast<uint16_t *>(at) = bits; break;
    case FIELD_S16: *reinterpret_cast<int16_t *>(at) = int16_t(bits); break;
    default: break;  // no setting is wider, or a block
    }
}

// Nothing is stored: a selection of 0 is reported as its default while ConfigData keeps the 0.
// Pass selections and numerics only, since a constant row's page pointer is null.
uint16_t PageFieldBits(const PageValue &row)
{
    if (row.kind == VALUE_SELECTION)
        return uint16_t(SelectionOrDefault(row, ConfigFieldBits(row, ConfigData)));
    // The numeric is read from its control rather than from ConfigData, so the result follows what
    // the page shows even where the record differs.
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
    // Numbers start at 1 while ids start at firstButton, hence the -1: with a first id of 10,
    // number 3 is control 12. Since 0 is never reached, a chosen of 0 clears the whole group.
    for (int number = 1; number <= count; ++number)
        SetCtrlVal(BASIC_PAGE, firstButton + number - 1, unsigned(number) == chosen ? 1 : 0);
}

// The text is picked when this runs, so after a change of LanguageSetting the line keeps its old
// wording until it is called again.
void ShowSelectionLine(const PageValue &row)
{
    const unsigned held = ConfigFieldBits(row, ConfigData);
    // With 8 buttons, 9 shows the line, while 8 and 0 hide it and leave its text empty.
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
    // Only u8 is told apart; any other paraKind is written as two bytes, so a selection's Para
    // field must be PARA_U8 or PARA_U16.
    if (row.paraKind == PARA_U8)
        *reinterpret_cast<uint8_t *>(at) = uint8_t(chosen);
    else
        *reinterpret_cast<uint16_t *>(at) = uint16_t(chosen);
    // A chosen of 300 stays 300 in a u16 Para field but becomes 44 here, and the buttons use the
    // same low byte, so they agree with ConfigData.
    StoreConfigFieldBits(row, uint16_t(chosen & 0xFFu), &ConfigData);
    ShowSelection(row.control, row.count, chosen & 0xFFu);
    // Must follow the store above, because it takes the number from ConfigData and not from
    // chosen.
    ShowSelectionLine(row);
}

// Saturates where a plain cast would wrap: a whole value of 300 for a u8 field gives 255 and
// false, not 44.
bool ControlToFieldInRange(double shown, unsigned scale, FieldKind kind, uint16_t *bits)
{
    const int64_t lowest = kind == FIELD_S16 ? -32768 : 0;
    const int64_t highest = kind == FIELD_S16 ? 32767 : kind == FIELD_U8 ? 255 : 65535;
    // Converting from single precision, as PageFieldBits does, keeps a check made beforehand in
    // step with the later conversion of the displayed value.
    const float single = float(shown);  // what the numeric will hold
    const int64_t whole = ControlToWhole(single, scale);
    const int64_t kept = std::clamp(whole, lowest, highest);
    *bits = uint16_t(kept & 0xFFFF);
    // NaN is tested on its own because its whole number could happen to lie within the range.
    return kept == whole && !std::isnan(single);
}

void ShowNumericExactly(int page, int control, double value)
{
    // Limits are compared with the single-precision value: 12.6 becomes about 12.6000004, so a
    // maximum of exactly 12.6 is raised by that trace. They are only widened, never narrowed, and
    // a limit that cannot be read is left alone.
    double maximum = 0, minimum = 0;
    const float held = float(value);
    if (GetCtrlAttribute(page, control, ATTR_MAX_VALUE, &maximum) == 0 && double(held) > maximum)
        SetCtrlAttribute(page, control, ATTR_MAX_VALUE, double(held));
    if (GetCtrlAttribute(page, control, ATTR_MIN_VALUE, &minimum) == 0 && double(held) < minimum)
        SetCtrlAttribute(page, control, ATTR_MIN_VALUE, double(held));
    // Comes last, since a limit still too tight could move or refuse the value.
    SetCtrlVal(page, control, value);
}

// The size must be at least 1, because a selection clears text[0] before anything else.
void FormatFieldValue(const PageValue &row, uint16_t bits, char *text, size_t size)
{
    if (row.kind == VALUE_SELECTION) {
        // The button's own caption, so the text says what the pilot sees.
        text[0] = '\0';
        if (bits >= 1 && bits <= unsigned(row.count))
            GetCtrlAttribute(*row.page, row.control + bits - 1, ATTR_CAPTION_TEXT, text, size);
        // Also covers a caption that is empty or could not be read, so the text is never blank.
        if (text[0] == '\0')
            std::snprintf(text, size, "%u", unsigned(bits));
        return;
    }
    int decimals = 0;
    // Counts the powers of ten in the scale: 100 gives 2 decimals, 10 gives 1 and 1 gives none, so
    // bits of 1490 at scale 100 print as 14.90.
    for (unsigned s = row.scale; s >= 10; s /= 10)
        ++decimals;
    const double value = FieldToControl(bits, row.scale, row.fieldKind);
    // Both formats take the unit; an empty one merely drops the space, so no trailing blank is
    // left.
    std::snprintf(text, size, row.unit[0] != '\0' ? "%.*f %s" : "%.*f%s", decimals, value,
                  row.unit);
}
