// The wire protocol's field tables without a screen: every row lies inside
// its message and its record, no two rows share a byte, every byte of a
// message belongs to a row, and the one codec gives back what it was given.
#include "link/protocol.h"
#include "params/config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// One line of the list the tests walk. The span only points at a field table defined elsewhere,
// and length and recordSize are the two bounds that table's rows are held to.
struct Message {
    const char *name;
    std::span<const FieldRow> rows;
    size_t length;      // the payload's bytes
    size_t recordSize;  // sizeof its record
};

// The configuration write and reply share ConfigRecord, though the write carries fewer of its
// fields. A record may therefore have bytes that a table leaves unclaimed.
const Message MESSAGES[] = {
    {"real-time", REALTIME_FIELDS, REALTIME_LENGTH, sizeof(RealTimeRecord)},
    {"sensor 1", SENSOR1_FIELDS, SENSOR1_LENGTH, sizeof(Sensor1Record)},
    {"sensor 2", SENSOR2_FIELDS, SENSOR2_LENGTH, sizeof(Sensor2Record)},
    {"configuration write", CONFIG_WRITE_FIELDS, CONFIG_WRITE_LENGTH, sizeof(ConfigRecord)},
    {"configuration reply", CONFIG_REPLY_FIELDS, CONFIG_REPLY_LENGTH, sizeof(ConfigRecord)},
};

TEST(FieldTables, EveryRowLiesInItsMessageAndRecordAndEveryByteIsOneRows)
{
    for (const Message &message : MESSAGES) {
        SCOPED_TRACE(message.name);
        // One slot for each byte, holding the key of the row that claimed it, or null while it is
        // free. Keeping the key rather than a flag lets a clash name both rows.
        std::vector<const char *> payloadOwner(message.length, nullptr);
        std::vector<const char *> recordOwner(message.recordSize, nullptr);
        std::set<std::string> keys;
        for (const FieldRow &row : message.rows) {
            SCOPED_TRACE(row.key);
            EXPECT_TRUE(keys.insert(row.key).second) << "a key used twice";
            EXPECT_NE(row.scale, 0.0);
            EXPECT_STRNE(row.english, "");
            EXPECT_STRNE(row.chinese, "");
            const size_t width = FieldWidth(row);
            // The width and bounds checks are ASSERTs because the loops below index the owner
            // vectors with these numbers. A row that ran past the end would write outside them.
            ASSERT_GT(width, 0u);
            EXPECT_EQ(row.width, width) << "the record's field is as wide as the payload's";
            ASSERT_LE(row.offset + width, message.length);
            ASSERT_LE(row.at + row.width, message.recordSize);
            for (size_t b = row.offset; b < row.offset + width; b++) {
                EXPECT_EQ(payloadOwner[b], nullptr) << "payload byte " << b << " is also "
                                                    << payloadOwner[b] << "'s";
                payloadOwner[b] = row.key;
            }
            for (size_t b = row.at; b < row.at + row.width; b++) {
                EXPECT_EQ(recordOwner[b], nullptr) << "record byte " << b << " is also "
                                                   << recordOwner[b] << "'s";
                recordOwner[b] = row.key;
            }
        }
        // Only the payload is checked for gaps. A record may have padding, or fields that this
        // message does not carry.
        for (size_t b = 0; b < message.length; b++)
            EXPECT_NE(payloadOwner[b], nullptr) << "payload byte " << b << " belongs to no row";
    }
}

// Payloads that set the sign bits, the high bytes and every byte apart.
std::vector<std::vector<uint8_t>> Payloads(size_t length)
{
    std::vector<std::vector<uint8_t>> payloads = {std::vector<uint8_t>(length, 0x00),
                                                  std::vector<uint8_t>(length, 0xFF),
                                                  std::vector<uint8_t>(length, 0x80)};
    // 37 is odd, so the values repeat only after 256 bytes: 11, 48, 85, 122 and so on. A byte that
    // lands in its neighbour's place then changes the result.
    std::vector<uint8_t> counting(length);
    for (size_t b = 0; b < length; b++)
        counting[b] = uint8_t(b * 37 + 11);
    payloads.push_back(counting);
    return payloads;
}

TEST(FieldTables, EncodingTheDecodedRecordGivesBackThePayload)
{
    for (const Message &message : MESSAGES) {
        SCOPED_TRACE(message.name);
        for (const std::vector<uint8_t> &payload : Payloads(message.length)) {
            // One buffer serves every record type: as large as ConfigRecord, with the ASSERT below
            // checking that the others fit, and aligned for 8-byte access.
            alignas(8) uint8_t record[sizeof(ConfigRecord)] = {};
            ASSERT_LE(message.recordSize, sizeof record);
            DecodeFields(message.rows, payload.data(), record);
            // The round trip alone would pass if decoding and encoding were wrong in the same way,
            // so each field is also compared with its value read straight from the payload.
            for (const FieldRow &row : message.rows)
                EXPECT_EQ(RecordFieldOf(row, record), FieldValue(row, payload.data())) << row.key;
            // A byte that EncodeFields skips keeps 0x5A, which the all-zero payload is sure to
            // show.
            std::vector<uint8_t> again(message.length, 0x5A);
            EncodeFields(message.rows, record, again.data());
            EXPECT_EQ(again, payload);
        }
    }
}

TEST(FieldTables, FieldsReadWithTheirRecordsTypes)
{
    // The same bytes are decoded by every table, so the buffer has to be as long as the longest
    // message.
    const std::vector<uint8_t> ones(CONFIG_REPLY_LENGTH, 0xFF);
    RealTimeRecord realTime{};
    DecodeFields(REALTIME_FIELDS, ones.data(), &realTime);
    // With every bit set, a signed field of any width reads as -1 and an unsigned one as its
    // maximum, such as 255 for one byte. A row with the wrong signedness or width shows at once.
    EXPECT_EQ(realTime.readout1, -1);
    EXPECT_EQ(realTime.readout8, 255);
    EXPECT_EQ(realTime.stick1, -1);
    EXPECT_EQ(realTime.doubled4, -1);
    EXPECT_EQ(realTime.statusFlags, 0xFFFF);
    Sensor2Record gps{};
    DecodeFields(SENSOR2_FIELDS, ones.data(), &gps);
    EXPECT_EQ(gps.coord1, -1);
    EXPECT_EQ(gps.timeOfWeek, 0xFFFFFFFFu);
    EXPECT_EQ(gps.gpsValue3, 255);
    EXPECT_EQ(gps.gpsValue4, -1);
    for (const Message &message : MESSAGES)
        for (const FieldRow &row : message.rows) {
            const long long value = FieldValue(row, ones.data());
            EXPECT_TRUE(row.type == FIELD_BYTES || FieldValueFits(row, value)) << row.key;
            // The check runs both ways: a signed type must give a negative value here, and every
            // other type, byte blocks included, must not.
            EXPECT_EQ(value < 0, row.type == FIELD_S8 || row.type == FIELD_S16 || row.type == FIELD_S32)
                << message.name << " " << row.key;
        }
}

TEST(ConfigWrite, DecodingTheWriteGivesBackEverySettingAndTheBlock)
{
    ConfigRecord config{};
    config.airframeType = 8;
    config.receiverType = 0xFF;
    for (int k = 0; k < 12; k++)
        config.opaqueBytes[k] = uint8_t(0xA0 + k);
    config.lowVoltage = 0xFFFF;
    config.landingVoltage = 1080;
    config.failsafeMode = 4;
    config.byteSetting = 0x80;
    config.attitudeGain = -32768;
    config.heightGain = 32767;
    config.gpsGain = -1;
    config.levelVelocity = 600;
    config.verticalVelocity = -400;
    config.gimbalRollGain = 0x1234;
    config.gimbalPitchGain = -0x1234;
    config.gainSettingA = 1;
    config.gainSettingB = -2;
    config.infoValue1 = 0xDEADBEEF;  // never sent
    uint8_t payload[CONFIG_WRITE_LENGTH];
    // A setting that PackConfigWrite left out would decode from 0x5A bytes and differ from config.
    std::memset(payload, 0x5A, sizeof payload);
    PackConfigWrite(config, payload);

    ConfigRecord back{};
    DecodeFields(CONFIG_WRITE_FIELDS, payload, &back);
    for (const FieldRow &row : CONFIG_WRITE_FIELDS)
        EXPECT_EQ(RecordFieldOf(row, &back), RecordFieldOf(row, &config)) << row.key;
    EXPECT_EQ(std::memcmp(back.opaqueBytes, config.opaqueBytes, sizeof back.opaqueBytes), 0);
    // config holds a value other than zero here, so the zero in back shows that the write's table
    // has no row filling this field.
    EXPECT_EQ(back.infoValue1, 0u);
    // the settings lead both payloads alike: the reply's decoder reads them
    // from the same bytes
    ConfigRecord fromReply{};
    std::vector<uint8_t> reply(CONFIG_REPLY_LENGTH, 0);
    // The rest of the reply stays zero, so a setting read from beyond these 26 bytes would come
    // back as 0 and not as config has it.
    std::memcpy(reply.data(), payload, 26);
    UnpackConfigReply(reply.data(), &fromReply);
    for (const FieldRow &row : CONFIG_SETTINGS_FIELDS)
        EXPECT_EQ(RecordFieldOf(row, &fromReply), RecordFieldOf(row, &config)) << row.key;
}

}  // namespace
