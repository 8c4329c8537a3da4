// The parameter block: the tool's copy of the flight controller's
// configuration, exchanged as the 38-byte configuration write and the
// 54-byte configuration reply (command 5).  Fields are packed and unpacked
// one by one by the configuration's field tables (link/protocol.h), never
// by copying the record.
#pragma once

#include <cstdint>

#include "link/protocol.h"  // ConfigRecord, CONFIG_WRITE_FIELDS, CONFIG_REPLY_FIELDS

enum {
    CONFIG_COMMAND = COMMAND_CONFIG,  // command code of the write and the reply
};

// The parameter block: one global instance, all zero at start.
extern ConfigRecord ConfigData;

// ConfigData back to zero, its state at start.  For test set-up only.
void ResetConfigRecords(void);

// How a numeric's field is held: its width and, for 16 bits, its sign
// (FIELD_U8 byteSetting, FIELD_U16 the two voltages, FIELD_S16 the gains,
// velocities, gimbal values and settings A and B), as the configuration's
// field table gives it; the name the conversions first knew it by.
using FieldKind = FieldType;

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

// Packs the configuration write from `config` by CONFIG_WRITE_FIELDS: bytes
// 0 to 25 airframeType to gainSettingB, bytes 26 to 37 opaqueBytes.  The
// information values are not part of it.
void PackConfigWrite(const ConfigRecord &config, uint8_t payload[CONFIG_WRITE_LENGTH]);

// Unpacks the configuration reply into every field of `config` by
// CONFIG_REPLY_FIELDS: bytes 0 to 25 as in the write, 26 to 41 infoValue1
// to infoValue4, 42 to 53 opaqueBytes.
void UnpackConfigReply(const uint8_t payload[CONFIG_REPLY_LENGTH], ConfigRecord *config);
