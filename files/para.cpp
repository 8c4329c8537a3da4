// The settings record; see para.h.
// Encoding and decoding are not built yet.
#include "files/para.h"

#include "files/mixer.h"

#include <cstring>

SettingsRecord Para;

void EncodeSettingsRecord(const SettingsRecord &, uint8_t bytes[SETTINGS_RECORD_SIZE])
{
    std::memset(bytes, 0, SETTINGS_RECORD_SIZE);
}

void DecodeSettingsRecord(const uint8_t[SETTINGS_RECORD_SIZE], SettingsRecord *)
{
}

void FillMixerRows(SettingsRecord *record, unsigned airframeType)
{
    if (airframeType < 1 || airframeType > 8)
        return;
    const AirframeMix &mix = MIXER_TABLE[airframeType - 1];
    for (int motor = 0; motor < 8; ++motor) {
        record->throttleMix[motor] = mix.throttle[motor];
        record->pitchMix[motor] = mix.pitch[motor];
        record->rollMix[motor] = mix.roll[motor];
        record->yawMix[motor] = mix.yaw[motor];
    }
}
