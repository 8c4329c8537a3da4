// The parameter block on the pages: which numeric shows which field, the
// values going onto BASIC_PAGE and GAIN_PAGE and coming back, and the
// configuration write.  See pages.h.
#include "params/pages.h"

#include "params/config.h"

#include "app/panelset.h"
#include "link/frame.h"
#include "params/selectors.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

// One numeric and its field.  The rows are in the order in which a reply
// fills the pages and a write reads them.
struct ConfigNumeric {
    int *page;        // &BASIC_PAGE or &GAIN_PAGE, read at each use
    int control;
    unsigned scale;   // field = shown value x scale
    FieldKind kind;
    void *field;      // the ConfigData field, of the type `kind` names
};

const ConfigNumeric CONFIG_NUMERICS[] = {
    {&BASIC_PAGE, BASIC_LOW_VOLTAGE, 100, FIELD_U16, &ConfigData.lowVoltage},
    {&BASIC_PAGE, BASIC_LANDING_VOLTAGE, 100, FIELD_U16, &ConfigData.landingVoltage},
    {&BASIC_PAGE, BASIC_BYTE_SETTING, 1, FIELD_U8, &ConfigData.byteSetting},
    {&GAIN_PAGE, GAIN_ATTITUDE, 100, FIELD_S16, &ConfigData.attitudeGain},
    {&GAIN_PAGE, GAIN_HEIGHT, 100, FIELD_S16, &ConfigData.heightGain},
    {&GAIN_PAGE, GAIN_GPS, 100, FIELD_S16, &ConfigData.gpsGain},
    {&GAIN_PAGE, GAIN_LEVEL_VELOCITY, 10, FIELD_S16, &ConfigData.levelVelocity},
    {&GAIN_PAGE, GAIN_VERTICAL_VELOCITY, 10, FIELD_S16, &ConfigData.verticalVelocity},
    {&GAIN_PAGE, GAIN_GIMBAL_ROLL, 100, FIELD_S16, &ConfigData.gimbalRollGain},
    {&GAIN_PAGE, GAIN_GIMBAL_PITCH, 100, FIELD_S16, &ConfigData.gimbalPitchGain},
    {&GAIN_PAGE, GAIN_SETTING_A, 1, FIELD_S16, &ConfigData.gainSettingA},
    {&GAIN_PAGE, GAIN_SETTING_B, 1, FIELD_S16, &ConfigData.gainSettingB},
};

// The nine numerics with an editor; the three whole-number settings are
// converted only by a write.
const int EDITED_CONTROLS[] = {
    BASIC_LOW_VOLTAGE, BASIC_LANDING_VOLTAGE, GAIN_ATTITUDE, GAIN_HEIGHT, GAIN_GPS,
    GAIN_LEVEL_VELOCITY, GAIN_VERTICAL_VELOCITY, GAIN_GIMBAL_ROLL, GAIN_GIMBAL_PITCH,
};

uint16_t FieldBits(const ConfigNumeric &n)
{
    switch (n.kind) {
    case FIELD_U8: return *static_cast<uint8_t *>(n.field);
    case FIELD_U16: return *static_cast<uint16_t *>(n.field);
    case FIELD_S16: return uint16_t(*static_cast<int16_t *>(n.field));
    }
    return 0;
}

void StoreFieldBits(const ConfigNumeric &n, uint16_t bits)
{
    switch (n.kind) {
    case FIELD_U8: *static_cast<uint8_t *>(n.field) = uint8_t(bits); break;
    case FIELD_U16: *static_cast<uint16_t *>(n.field) = bits; break;
    case FIELD_S16: *static_cast<int16_t *>(n.field) = int16_t(bits); break;
    }
}

void ShowField(const ConfigNumeric &n)
{
    SetCtrlVal(*n.page, n.control, FieldToControl(FieldBits(n), n.scale, n.kind));
}

void TakeField(const ConfigNumeric &n)
{
    float shown = 0;
    GetCtrlVal(*n.page, n.control, &shown);
    StoreFieldBits(n, ControlToField(shown, n.scale, n.kind));
}

}  // namespace

void ShowConfigOnPages(int withInfo)
{
    ShowSelection(BASIC_AIRFRAME_1, 8, ConfigData.airframeType);
    ShowSelection(BASIC_RECEIVER_1, 4, ConfigData.receiverType);
    ShowSelection(BASIC_FAILSAFE_1, 4, ConfigData.failsafeMode);
    for (const ConfigNumeric &n : CONFIG_NUMERICS)
        ShowField(n);
    if (withInfo) {
        SetCtrlVal(GAIN_PAGE, GAIN_INFO_1, int(ConfigData.infoValue1));
        SetCtrlVal(GAIN_PAGE, GAIN_INFO_2, int(ConfigData.infoValue2));
        SetCtrlVal(GAIN_PAGE, GAIN_INFO_3, int(ConfigData.infoValue3));
        SetCtrlVal(GAIN_PAGE, GAIN_INFO_4, int(ConfigData.infoValue4));
    }
}

int EditConfigNumeric(int control)
{
    bool edited = false;
    for (int c : EDITED_CONTROLS)
        edited = edited || c == control;
    if (!edited)
        return -1;
    for (const ConfigNumeric &n : CONFIG_NUMERICS) {
        if (n.control != control)
            continue;
        TakeField(n);
        ShowField(n);
    }
    return 0;
}

void Send_Config(void)
{
    if (ConfigData.failsafeMode == 0)
        ConfigData.failsafeMode = 1;
    if (ConfigData.receiverType == 0)
        ConfigData.receiverType = 2;
    if (ConfigData.airframeType == 0)
        ConfigData.airframeType = 1;
    for (const ConfigNumeric &n : CONFIG_NUMERICS)
        TakeField(n);
    for (uint8_t &byte : ConfigData.opaqueBytes)
        byte = 0;  // a reply's block is never sent back
    PackConfigWrite(ConfigData, TxBuffer);
    FrameData(CONFIG_COMMAND, TxBuffer, CONFIG_WRITE_LENGTH);
}
