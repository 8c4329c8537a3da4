// The settings record; see para.h.  Every field is put at its own offset,
// little-endian, single-precision values as their IEEE bit pattern, so the
// file never depends on how the compiler lays out the struct.
#include "files/para.h"

#include "files/mixer.h"
#include "link/byteorder.h"

#include <cstring>

// Converts the settings record between its in-memory struct and the 272-byte file image, and holds
// the one global copy. Saving runs a record through EncodeSettingsRecord before the bytes are
// written; loading runs a complete set of file bytes through DecodeSettingsRecord. Both go through
// one table of offsets and mirrored Put and Get helpers, so a field added or moved needs its
// offset, its encode line and its decode line changed together. FillMixerRows is separate: it
// derives the four motor rows from an airframe number, and a save calls it once the airframe is
// settled.
SettingsRecord Para;

void ResetSettingsRecords(void)
{
    Para = SettingsRecord{};
}

namespace {

// Offsets of the fields in a settings file.
enum : int {
    // Each offset is the previous one plus that field's size, with no gaps: the seven spare floats
    // start at 12 and take 28 bytes, so the attitude gains start at 40.
    AT_FORMAT_MARK = 0,
    AT_RESERVED_0 = 1,
    AT_LOW_VOLTAGE = 4,
    AT_LANDING_VOLTAGE = 8,
    AT_SPARE_FLOATS = 12,
    AT_ATTITUDE_GAIN = 40,
    AT_HEIGHT_GAIN = 52,
    AT_GPS_GAIN = 56,
    AT_RECEIVER_TYPE = 60,
    AT_RESERVED_1 = 61,
    AT_FAILSAFE_MODE = 74,
    AT_BYTE_SETTING = 76,
    AT_RESERVED_2 = 78,
    AT_LEVEL_VELOCITY = 80,
    AT_VERTICAL_VELOCITY = 84,
    AT_GAIN_SETTING_B = 88,
    AT_GAIN_SETTING_A = 92,
    AT_AIRFRAME_TYPE = 96,
    AT_RESERVED_3 = 98,
    AT_THROTTLE_MIX = 100,
    AT_PITCH_MIX = 132,
    AT_ROLL_MIX = 164,
    AT_YAW_MIX = 196,
    AT_GIMBAL_ROLL_GAIN = 228,
    AT_GIMBAL_PITCH_GAIN = 232,
    AT_GIMBAL_SPARE = 236,
    AT_INFO_VALUE_2 = 240,
    AT_INFO_VALUE_3 = 244,
    AT_INFO_VALUE_4 = 248,
    AT_INFO_VALUE_1 = 252,
    AT_RESERVED_4 = 256,
};
// Ties the end of the table to the file size: 256 + 16 = 272. Only the last field is checked, so a
// wrong offset further up still compiles.
static_assert(AT_RESERVED_4 + sizeof SettingsRecord::reserved4 == SETTINGS_RECORD_SIZE);

// Stores the float's bit pattern as an integer, so 1.0 (0x3F800000) becomes the bytes 00 00 80 3F.
void PutF32(uint8_t *at, float value)
{
    uint32_t bits;
    // Copying the bytes avoids reading a float through an integer pointer, which the language's
    // aliasing rules forbid.
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(at, bits);
}

// Fills 32 bytes, four per motor: the throttle row at 100 ends at 131, just before the pitch row
// at 132. Negative entries wrap to their two's complement pattern, -1 becoming FF FF FF FF.
void PutI32Row(uint8_t *at, const int32_t row[8])
{
    for (int n = 0; n < 8; ++n)
        PutU32(at + 4 * n, uint32_t(row[n]));
}

float GetF32(const uint8_t *at)
{
    const uint32_t bits = GetU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Inverse of PutI32Row; the cast back to signed turns FF FF FF FF into -1 again.
void GetI32Row(const uint8_t *at, int32_t row[8])
{
    for (int n = 0; n < 8; ++n)
        row[n] = int32_t(GetU32(at + 4 * n));
}

}  // namespace

// Sets every one of the 272 bytes, so the caller may pass an uninitialised array. Values go out as
// they stand: scaling, defaults and mixer rows must already be in the record.
void EncodeSettingsRecord(const SettingsRecord &record, uint8_t bytes[SETTINGS_RECORD_SIZE])
{
    bytes[AT_FORMAT_MARK] = record.formatMark;
    // Reserved bytes are copied verbatim both ways, so those of a decoded file survive being
    // encoded again.
    std::memcpy(bytes + AT_RESERVED_0, record.reserved0, sizeof record.reserved0);
    PutF32(bytes + AT_LOW_VOLTAGE, record.lowVoltage);
    PutF32(bytes + AT_LANDING_VOLTAGE, record.landingVoltage);
    for (int n = 0; n < 7; ++n)
        PutF32(bytes + AT_SPARE_FLOATS + 4 * n, record.spareFloats[n]);
    for (int n = 0; n < 3; ++n)
        PutF32(bytes + AT_ATTITUDE_GAIN + 4 * n, record.attitudeGain[n]);
    PutF32(bytes + AT_HEIGHT_GAIN, record.heightGain);
    PutF32(bytes + AT_GPS_GAIN, record.gpsGain);
    bytes[AT_RECEIVER_TYPE] = record.receiverType;
    std::memcpy(bytes + AT_RESERVED_1, record.reserved1, sizeof record.reserved1);
    PutU16(bytes + AT_FAILSAFE_MODE, record.failsafeMode);
    PutU16(bytes + AT_BYTE_SETTING, record.byteSetting);
    std::memcpy(bytes + AT_RESERVED_2, record.reserved2, sizeof record.reserved2);
    PutF32(bytes + AT_LEVEL_VELOCITY, record.levelVelocity);
    PutF32(bytes + AT_VERTICAL_VELOCITY, record.verticalVelocity);
    PutF32(bytes + AT_GAIN_SETTING_B, record.gainSettingB);
    PutF32(bytes + AT_GAIN_SETTING_A, record.gainSettingA);
    PutU16(bytes + AT_AIRFRAME_TYPE, record.airframeType);
    std::memcpy(bytes + AT_RESERVED_3, record.reserved3, sizeof record.reserved3);
    PutI32Row(bytes + AT_THROTTLE_MIX, record.throttleMix);
    PutI32Row(bytes + AT_PITCH_MIX, record.pitchMix);
    PutI32Row(bytes + AT_ROLL_MIX, record.rollMix);
    PutI32Row(bytes + AT_YAW_MIX, record.yawMix);
    PutF32(bytes + AT_GIMBAL_ROLL_GAIN, record.gimbalRollGain);
    PutF32(bytes + AT_GIMBAL_PITCH_GAIN, record.gimbalPitchGain);
    PutF32(bytes + AT_GIMBAL_SPARE, record.gimbalSpare);
    PutU32(bytes + AT_INFO_VALUE_2, uint32_t(record.infoValue2));
    PutU32(bytes + AT_INFO_VALUE_3, uint32_t(record.infoValue3));
    PutU32(bytes + AT_INFO_VALUE_4, uint32_t(record.infoValue4));
    PutU32(bytes + AT_INFO_VALUE_1, uint32_t(record.infoValue1));
    std::memcpy(bytes + AT_RESERVED_4, record.reserved4, sizeof record.reserved4);
}

// Needs all 272 bytes present, so the caller checks the length first. Nothing is validated here:
// the format mark is not compared, and selections or numbers out of range land in the record as
// read.
void DecodeSettingsRecord(const uint8_t bytes[SETTINGS_RECORD_SIZE], SettingsRecord *record)
{
    record->formatMark = bytes[AT_FORMAT_MARK];
    std::memcpy(record->reserved0, bytes + AT_RESERVED_0, sizeof record->reserved0);
    record->lowVoltage = GetF32(bytes + AT_LOW_VOLTAGE);
    record->landingVoltage = GetF32(bytes + AT_LANDING_VOLTAGE);
    for (int n = 0; n < 7; ++n)
        record->spareFloats[n] = GetF32(bytes + AT_SPARE_FLOATS + 4 * n);
    for (int n = 0; n < 3; ++n)
        record->attitudeGain[n] = GetF32(bytes + AT_ATTITUDE_GAIN + 4 * n);
    record->heightGain = GetF32(bytes + AT_HEIGHT_GAIN);
    record->gpsGain = GetF32(bytes + AT_GPS_GAIN);
    record->receiverType = bytes[AT_RECEIVER_TYPE];
    std::memcpy(record->reserved1, bytes + AT_RESERVED_1, sizeof record->reserved1);
    record->failsafeMode = GetU16(bytes + AT_FAILSAFE_MODE);
    record->byteSetting = GetU16(bytes + AT_BYTE_SETTING);
    std::memcpy(record->reserved2, bytes + AT_RESERVED_2, sizeof record->reserved2);
    record->levelVelocity = GetF32(bytes + AT_LEVEL_VELOCITY);
    record->verticalVelocity = GetF32(bytes + AT_VERTICAL_VELOCITY);
    record->gainSettingB = GetF32(bytes + AT_GAIN_SETTING_B);
    record->gainSettingA = GetF32(bytes + AT_GAIN_SETTING_A);
    record->airframeType = GetU16(bytes + AT_AIRFRAME_TYPE);
    std::memcpy(record->reserved3, bytes + AT_RESERVED_3, sizeof record->reserved3);
    GetI32Row(bytes + AT_THROTTLE_MIX, record->throttleMix);
    GetI32Row(bytes + AT_PITCH_MIX, record->pitchMix);
    GetI32Row(bytes + AT_ROLL_MIX, record->rollMix);
    GetI32Row(bytes + AT_YAW_MIX, record->yawMix);
    record->gimbalRollGain = GetF32(bytes + AT_GIMBAL_ROLL_GAIN);
    record->gimbalPitchGain = GetF32(bytes + AT_GIMBAL_PITCH_GAIN);
    record->gimbalSpare = GetF32(bytes + AT_GIMBAL_SPARE);
    record->infoValue2 = int32_t(GetU32(bytes + AT_INFO_VALUE_2));
    record->infoValue3 = int32_t(GetU32(bytes + AT_INFO_VALUE_3));
    record->infoValue4 = int32_t(GetU32(bytes + AT_INFO_VALUE_4));
    record->infoValue1 = int32_t(GetU32(bytes + AT_INFO_VALUE_1));
    std::memcpy(record->reserved4, bytes + AT_RESERVED_4, sizeof record->reserved4);
}

// Leaves the record's own airframeType alone; the caller keeps the two in step by passing that
// field.
void FillMixerRows(SettingsRecord *record, unsigned airframeType)
{
    // For a type outside 1 to 8 the rows already in the record stay, they are not zeroed. The
    // check also keeps 0 from wrapping in the subtraction below.
    if (airframeType < 1 || airframeType > 8)
        return;
    // Types count from 1 and the table from 0, so type 3 uses entry 2.
    const AirframeMix &mix = MIXER_TABLE[airframeType - 1];
    for (int motor = 0; motor < 8; ++motor) {
        record->throttleMix[motor] = mix.throttle[motor];
        record->pitchMix[motor] = mix.pitch[motor];
        record->rollMix[motor] = mix.roll[motor];
        record->yawMix[motor] = mix.yaw[motor];
    }
}
