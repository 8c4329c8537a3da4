// Factory defaults: both records into their factory state, the factory
// values onto the pages and the factory configuration written at once,
// whatever page is active.  No question is asked and no message shown; the
// controller's acknowledgement is reported like any write's.
#include "params/factory.h"

#include "files/para.h"
#include "link/frame.h"
#include "params/battery.h"
#include "params/config.h"
#include "params/pages.h"
#include "ui/panels.h"

// The factory parameter block, fields 1 to 16.  The information values are
// the controller's and are left as they are.
static const ConfigRecord FACTORY_CONFIG = {
    .airframeType = 1,
    .receiverType = 3,
    .opaqueBytes = {2, 3, 4, 0, 0, 5, 0, 0, 0, 0, 0, 0},
    .lowVoltage = 1091,      // 10.91 V
    .landingVoltage = 1080,  // 10.80 V
    .failsafeMode = 1,
    .byteSetting = 15,
    .attitudeGain = 100,
    .heightGain = 100,
    .gpsGain = 100,
    .levelVelocity = 60,
    .verticalVelocity = 40,
    .gimbalRollGain = 100,
    .gimbalPitchGain = 100,
    .gainSettingA = 0,
    .gainSettingB = 0,
    .infoValue1 = 0,
    .infoValue2 = 0,
    .infoValue3 = 0,
    .infoValue4 = 0,
};

// Every field of Para but the reserved bytes and the information values.
static void PutParaInFactoryState(void)
{
    Para.formatMark = SETTINGS_FORMAT_MARK;
    Para.lowVoltage = 109.1f;  // tenths of a volt
    Para.landingVoltage = 108.0f;
    for (float &spare : Para.spareFloats)
        spare = 0.0f;
    for (float &gain : Para.attitudeGain)
        gain = 1.0f;
    Para.heightGain = 1.0f;
    Para.gpsGain = 1.0f;
    Para.byteSetting = 15;
    Para.airframeType = 1;
    Para.receiverType = 3;
    Para.failsafeMode = 1;
    FillMixerRows(&Para, 1);
    Para.gimbalRollGain = 1.0f;
    Para.gimbalPitchGain = 1.0f;
    Para.gimbalSpare = 1.0f;
    Para.levelVelocity = 6.0f;
    Para.verticalVelocity = 4.0f;
    Para.gainSettingA = 0.0f;
    Para.gainSettingB = 0.0f;
}

int ResumeFactory(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    PutParaInFactoryState();

    ConfigRecord factory = FACTORY_CONFIG;
    factory.infoValue1 = ConfigData.infoValue1;
    factory.infoValue2 = ConfigData.infoValue2;
    factory.infoValue3 = ConfigData.infoValue3;
    factory.infoValue4 = ConfigData.infoValue4;
    ConfigData = factory;

    // The battery type and the voltage limits stay as they are.  Limits of
    // a chosen battery type that exclude a factory voltage hold the
    // numeric at the nearest limit; the controller is sent the factory
    // value all the same.
    ShowConfigOnPages(0);

    PackConfigWrite(ConfigData, TxBuffer);
    FrameData(CONFIG_COMMAND, TxBuffer, CONFIG_WRITE_LENGTH);
    return 0;
}
