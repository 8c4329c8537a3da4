// The configuration reply: the command-5 branch of the receive loop.  See
// readback.h.
#include "params/readback.h"

#include "params/config.h"
#include "params/pages.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "files/history.h"
#include "files/para.h"
#include "link/frame.h"
#include "params/battery.h"
#include "params/controller.h"
#include "params/pagevalues.h"
#include "params/unwritten.h"
#include "ui/panels.h"
#include "ui/ui.h"

int ConfigReply(void)
{
    if (Com.rxLength < CONFIG_REPLY_LENGTH) {
        EndVerify();
        ShowMessage(MSG_FIRMWARE_TOO_OLD);
        return 0;
    }
    if (ControllerState.verifyPending == 1) {
        HistoryRecordReply(Com.rxReport + 6, 1);
        VerifyReply();
        return 1;
    }
    KeepUnwrittenEdits();  // before the reply replaces them
    HistoryRecordReply(Com.rxReport + 6, 0);
    UnpackConfigReply(Com.rxReport + 6, &ConfigData);
    for (const PageValue &row : PAGE_VALUES)
        if (row.kind == VALUE_SELECTION)
            SetSelection(row, ConfigFieldBits(row, ConfigData));

    // Limits left by an earlier battery type would clamp the reply's
    // voltages as they are written, and the next write would then change the
    // controller's settings unasked: open them to the field's range first.
    VoltageLimits low = GetVoltageLimits(BASIC_LOW_VOLTAGE);
    VoltageLimits landing = GetVoltageLimits(BASIC_LANDING_VOLTAGE);
    SetVoltageLimits(BASIC_LOW_VOLTAGE, FIELD_VOLTAGE_LIMITS);
    SetVoltageLimits(BASIC_LANDING_VOLTAGE, FIELD_VOLTAGE_LIMITS);
    ShowConfigOnPages(1);

    // The battery type follows lowVoltage alone; a landing voltage outside
    // its window stretches that numeric's limits rather than being moved.
    // Outside every window the type and the earlier limits stay.
    if (const unsigned type = BatteryTypeOfReply(ConfigData.lowVoltage)) {
        ShowBatteryType(type);
    } else {
        SetVoltageLimitsHoldingValue(BASIC_LOW_VOLTAGE, low);
        SetVoltageLimitsHoldingValue(BASIC_LANDING_VOLTAGE, landing);
    }
    RememberControllerConfig(ConfigData);
    NotePagesTakenOver();

    ShowMessage(MSG_READ_SUCCESSFUL);
    return 1;
}
