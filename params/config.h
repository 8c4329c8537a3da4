// The parameter block: the tool's copy of the flight controller's
// configuration, exchanged as the 38-byte configuration write and the
// 54-byte configuration reply (command 5).  Fields are packed and unpacked
// one by one at the offsets of those payloads, never by copying the record.
#pragma once

#include <cstdint>

enum {
    CONFIG_WRITE_LENGTH = 38,  // payload of the configuration write
    CONFIG_REPLY_LENGTH = 54,  // payload of the configuration reply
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

// Takes the pages' values into ConfigData and sends the configuration
// write (command 5, 38 bytes).  Sends nothing while disconnected.
void Send_Config(void);

// The command-5 branch of the receive loop: decodes the configuration reply
// held in Com (payload at rxReport + 6, length rxLength) into ConfigData,
// Para's selections and the pages, and reports it.  Returns 1 when the
// receive loop goes on to its common tail (the link LED toggle), 0 when the
// reply was too short and the tick ends at once.
int ConfigReply(void);
