// The settings record Para, which is also the exact image of a settings
// file: 272 bytes, little-endian, the fields at the offsets below.  It is
// encoded and decoded field by field, never by copying the struct.
#pragma once

#include <cstdint>

enum {
    SETTINGS_RECORD_SIZE = 272,  // bytes of the record and of a file
    SETTINGS_FORMAT_MARK = 20,   // byte 0 of every file the tool writes
};

// One global instance, all zero at start.  Offsets are those of the file.
struct SettingsRecord {
    uint8_t formatMark;         //   0: always 20 when saved, ignored on load
    uint8_t reserved0[3];       //   1: never written by the tool
    float lowVoltage;           //   4: tenths of a volt
    float landingVoltage;       //   8: tenths of a volt
    float spareFloats[7];       //  12: always 0.0
    float attitudeGain[3];      //  40: three equal elements when saved
    float heightGain;           //  52
    float gpsGain;              //  56
    uint8_t receiverType;       //  60: 1 to 4
    uint8_t reserved1[13];      //  61
    uint16_t failsafeMode;      //  74: 1 to 4
    uint16_t byteSetting;       //  76: whole number
    uint8_t reserved2[2];       //  78
    float levelVelocity;        //  80
    float verticalVelocity;     //  84
    float gainSettingB;         //  88
    float gainSettingA;         //  92
    uint16_t airframeType;      //  96: 1 to 8
    uint8_t reserved3[2];       //  98
    int32_t throttleMix[8];     // 100: mixer rows of airframeType, motor 1
    int32_t pitchMix[8];        // 132:   first
    int32_t rollMix[8];         // 164
    int32_t yawMix[8];          // 196
    float gimbalRollGain;       // 228
    float gimbalPitchGain;      // 232
    float gimbalSpare;          // 236: always 1.0
    int32_t infoValue2;         // 240: the file order is 2, 3, 4, 1
    int32_t infoValue3;         // 244
    int32_t infoValue4;         // 248
    int32_t infoValue1;         // 252
    uint8_t reserved4[16];      // 256
};

extern SettingsRecord Para;

// Para back to zero, its state at start.  For test set-up only.
void ResetSettingsRecords(void);

// Writes the record's 272 bytes in file order into `bytes`.
void EncodeSettingsRecord(const SettingsRecord &record, uint8_t bytes[SETTINGS_RECORD_SIZE]);

// Reads the 272 bytes of a file into `record`, every field and every
// reserved byte.
void DecodeSettingsRecord(const uint8_t bytes[SETTINGS_RECORD_SIZE], SettingsRecord *record);

// Copies the four mixer rows of airframe type `airframeType` (1 to 8) from
// MIXER_TABLE into the record; any other type copies nothing.
void FillMixerRows(SettingsRecord *record, unsigned airframeType);
