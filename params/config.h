// The parameter block: the tool's copy of the flight controller's
// configuration, exchanged as the 38-byte configuration write and the
// 54-byte configuration reply (command 5).  Fields are packed and unpacked
// one by one at the offsets of those payloads, never by copying the record.
#pragma once

#include <cstdint>

enum {
    CONFIG_WRITE_LENGTH = 38,  // payload of the configuration write
    CONFIG_REPLY_LENGTH = 54,  // payload of the configuration reply
    CONFIG_COMMAND = 5,        // command code of the write and the reply
};

// One global instance, all zero at start.  "Scale" is the factor between
// the value a numeric shows and the integer held here.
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

extern ConfigRecord ConfigData;

// ConfigData back to zero, its state at start.  For test set-up only.
void ResetConfigRecords(void);

// How a numeric's field is held: its width and, for 16 bits, its sign.
enum FieldKind {
    FIELD_U8,   // byteSetting
    FIELD_U16,  // the two voltages
    FIELD_S16,  // gains, velocities, gimbal values, settings A and B
};

// Control to field: the integer that a numeric's value stands for.
//   shown  the numeric's single-precision value
//   scale  1, 10 or 100 (a power of ten)
//   kind   the field's width: the low 8 bits for FIELD_U8, else 16
// The value is taken as the decimal it stands for, the shortest decimal
// that reads back as the same single-precision value (7.1999998 stands
// for 7.2), shifted by the scale's decimal digits exactly and truncated
// toward zero: 7.2 x 100 gives 720, 1.237 x 100 gives 123, -0.057 x 100
// gives -5, 300 in a byte field gives 44.  Returns the low bits of that
// integer in two's complement (cast to int16_t for a signed field); a value
// that is not finite gives 0.
uint16_t ControlToField(float shown, unsigned scale, FieldKind kind);

// The whole number that ControlToField takes its low bits from, uncut:
// truncated toward zero, saturated far beyond every field's range; NaN
// gives 0.
int64_t ControlToWhole(float shown, unsigned scale);

// Field to control: the field's bits taken as an integer (zero-extended,
// or sign-extended for FIELD_S16) divided by `scale` in double precision.
double FieldToControl(uint16_t bits, unsigned scale, FieldKind kind);

// Packs the configuration write from `config`: bytes 0 to 25 airframeType
// to gainSettingB, bytes 26 to 37 opaqueBytes.  The information values are
// not part of it.
void PackConfigWrite(const ConfigRecord &config, uint8_t payload[CONFIG_WRITE_LENGTH]);

// Unpacks the configuration reply into every field of `config`: bytes 0 to
// 25 as in the write, 26 to 41 infoValue1 to infoValue4, 42 to 53
// opaqueBytes.
void UnpackConfigReply(const uint8_t payload[CONFIG_REPLY_LENGTH], ConfigRecord *config);
