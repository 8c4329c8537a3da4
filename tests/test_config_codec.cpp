// The parameter block's conversions and its two payloads, without a
// screen: what a numeric's value becomes on the wire, and which payload
// byte lands in which field.
#include "params/config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(ControlToField, TakesTheDecimalTheValueStandsForAndTruncates)
{
    struct Case {
        float shown;
        unsigned scale;
        FieldKind kind;
        int expected;  // as the field holds it
    };
    const Case cases[] = {
        // single precision lies just below these; the field still gets them
        {7.2f, 100, FIELD_U16, 720},
        {7.47f, 100, FIELD_U16, 747},
        {10.91f, 100, FIELD_U16, 1091},
        {0.57f, 100, FIELD_S16, 57},
        {4.35f, 100, FIELD_S16, 435},
        {1.15f, 10, FIELD_S16, 11},
        // finer than the field: dropped toward zero, never rounded up
        {6.25f, 10, FIELD_S16, 62},
        {6.2f, 10, FIELD_S16, 62},
        {1.237f, 100, FIELD_S16, 123},
        {1.239f, 100, FIELD_S16, 123},
        {-0.057f, 100, FIELD_S16, -5},
        {-1.999f, 100, FIELD_S16, -199},
        {15.9f, 1, FIELD_U8, 15},
        // single precision lies just above
        {10.8f, 100, FIELD_U16, 1080},
        {-0.5f, 100, FIELD_S16, -50},
        {4.5f, 10, FIELD_S16, 45},
        {1.25f, 100, FIELD_S16, 125},
        {-3.0f, 1, FIELD_S16, -3},
        // the field extremes
        {327.67f, 100, FIELD_S16, 32767},
        {-327.68f, 100, FIELD_S16, -32768},
        {3276.7f, 10, FIELD_S16, 32767},
        {-3276.8f, 10, FIELD_S16, -32768},
        {655.35f, 100, FIELD_U16, 65535},
        {255.0f, 1, FIELD_U8, 255},
        // cut to the field's width: low 8 or 16 bits
        {300.0f, 1, FIELD_U8, 44},
        {-1.0f, 1, FIELD_U8, 255},
        {700.0f, 100, FIELD_U16, 70000 - 65536},
        {327.68f, 100, FIELD_S16, -32768},
        {1e10f, 1, FIELD_S16, int16_t(uint16_t(10000000000ull & 0xFFFF))},
        // nothing left after the shift
        {0.0f, 100, FIELD_U16, 0},
        {-0.0f, 100, FIELD_S16, 0},
        {0.009f, 100, FIELD_S16, 0},
        {-0.009f, 100, FIELD_S16, 0},
        {1e-30f, 100, FIELD_S16, 0},
        {std::nanf(""), 100, FIELD_S16, 0},
        {INFINITY, 10, FIELD_S16, 0},
    };
    for (const Case &c : cases) {
        const uint16_t bits = ControlToField(c.shown, c.scale, c.kind);
        const int field = c.kind == FIELD_S16 ? int(int16_t(bits)) : int(bits);
        EXPECT_EQ(field, c.expected) << c.shown << " x " << c.scale;
        if (c.kind == FIELD_U8) {
            EXPECT_LE(bits, 0xFF) << c.shown;
        }
    }
}

// Every value a field can carry survives being shown and taken back: a
// reply followed by a write sends the controller its own values.
TEST(ControlToField, EveryFieldValueComesBackFromItsNumeric)
{
    struct Kind {
        unsigned scale;
        FieldKind kind;
        unsigned count;
    };
    for (const Kind k : {Kind{100, FIELD_U16, 65536}, Kind{100, FIELD_S16, 65536},
                         Kind{10, FIELD_S16, 65536}, Kind{1, FIELD_S16, 65536},
                         Kind{1, FIELD_U8, 256}}) {
        int failures = 0;
        for (unsigned bits = 0; bits < k.count && failures < 5; ++bits) {
            const float shown = float(FieldToControl(uint16_t(bits), k.scale, k.kind));
            if (ControlToField(shown, k.scale, k.kind) != bits) {
                ADD_FAILURE() << "field " << bits << " scale " << k.scale << " shown as " << shown;
                ++failures;
            }
        }
    }
}

TEST(FieldToControl, ExtendsBySignAndDividesByTheScale)
{
    EXPECT_EQ(FieldToControl(65, 10, FIELD_S16), 6.5);
    EXPECT_EQ(FieldToControl(uint16_t(-150), 100, FIELD_S16), -1.5);
    EXPECT_EQ(FieldToControl(0xFFFF, 100, FIELD_U16), 655.35);
    EXPECT_EQ(FieldToControl(0x8000, 1, FIELD_S16), -32768.0);
    EXPECT_EQ(FieldToControl(200, 1, FIELD_U8), 200.0);
    EXPECT_EQ(float(FieldToControl(747, 100, FIELD_U16)), 7.47f);
}

// A reply whose every byte differs, so that a field read from the wrong
// offset or in the wrong byte order shows.
std::vector<uint8_t> DistinctReply()
{
    std::vector<uint8_t> reply(CONFIG_REPLY_LENGTH);
    for (size_t i = 0; i < reply.size(); ++i)
        reply[i] = uint8_t(0x81 + i);
    return reply;
}

TEST(ConfigPayloads, ReplyFieldsComeFromTheirOffsets)
{
    const std::vector<uint8_t> reply = DistinctReply();
    ConfigRecord config{};
    UnpackConfigReply(reply.data(), &config);
    EXPECT_EQ(config.airframeType, 0x81);
    EXPECT_EQ(config.receiverType, 0x82);
    EXPECT_EQ(config.lowVoltage, 0x8483);
    EXPECT_EQ(config.landingVoltage, 0x8685);
    EXPECT_EQ(config.failsafeMode, 0x87);
    EXPECT_EQ(config.byteSetting, 0x88);
    EXPECT_EQ(config.attitudeGain, int16_t(0x8A89));
    EXPECT_EQ(config.heightGain, int16_t(0x8C8B));
    EXPECT_EQ(config.gpsGain, int16_t(0x8E8D));
    EXPECT_EQ(config.levelVelocity, int16_t(0x908F));
    EXPECT_EQ(config.verticalVelocity, int16_t(0x9291));
    EXPECT_EQ(config.gimbalRollGain, int16_t(0x9493));
    EXPECT_EQ(config.gimbalPitchGain, int16_t(0x9695));
    EXPECT_EQ(config.gainSettingA, int16_t(0x9897));
    EXPECT_EQ(config.gainSettingB, int16_t(0x9A99));
    EXPECT_EQ(config.infoValue1, 0x9E9D9C9Bu);
    EXPECT_EQ(config.infoValue2, 0xA2A1A09Fu);
    EXPECT_EQ(config.infoValue3, 0xA6A5A4A3u);
    EXPECT_EQ(config.infoValue4, 0xAAA9A8A7u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(config.opaqueBytes[i], 0xAB + i) << "opaque byte " << i;
}

TEST(ConfigPayloads, WriteCarriesTheSettingsThenTheBlockAndNoInformation)
{
    ConfigRecord config{};
    UnpackConfigReply(DistinctReply().data(), &config);
    uint8_t write[CONFIG_WRITE_LENGTH + 1];
    std::memset(write, 0xEE, sizeof write);
    PackConfigWrite(config, write);
    const std::vector<uint8_t> reply = DistinctReply();
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(write[i], reply[i]) << "write byte " << i;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(write[26 + i], reply[42 + i]) << "write byte " << 26 + i;
    EXPECT_EQ(write[CONFIG_WRITE_LENGTH], 0xEE);  // nothing beyond 38 bytes

    config = ConfigRecord{};
    config.attitudeGain = -50;
    config.gainSettingA = -3;
    config.lowVoltage = 746;
    PackConfigWrite(config, write);
    EXPECT_EQ(write[2], 0xEA);
    EXPECT_EQ(write[3], 0x02);
    EXPECT_EQ(write[8], 0xCE);
    EXPECT_EQ(write[9], 0xFF);
    EXPECT_EQ(write[22], 0xFD);
    EXPECT_EQ(write[23], 0xFF);
}

}  // namespace
