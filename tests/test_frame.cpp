// Frames as the controller sees them: the exact output reports FrameData
// writes through hidapi, and which received reports AcceptFrame takes.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include "link/connect.h"
#include "link/frame.h"
#include "sim/sim.h"
#include "tests/wire.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The full report as hid_write must receive it: `start`, then zeros up to
// 65 bytes.
Bytes OutputReport(Bytes start)
{
    // Byte 0 of the 65 is the report id, so 64 bytes are left for the frame and its padding.
    start.resize(FRAME_OUTPUT_REPORT_SIZE, 0);
    return start;
}

// A session with the scripted controller opened through hidapi, as
// ComConfig leaves it after switching on.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimUseScripted();
        // Com and TxBuffer are globals that outlast a test, so both are cleared. The scripted
        // controller is chosen before hid_open, which has to find it, and the link counts as
        // connected only after the open succeeded.
        Com = LinkRecord{};
        std::memset(TxBuffer, 0, sizeof TxBuffer);
        handle = hid_open(CONTROLLER_VENDOR_ID, CONTROLLER_PRODUCT_ID, nullptr);
        ASSERT_NE(handle, nullptr);
        Com.connected = 1;
    }

    void TearDown() override
    {
        hid_close(handle);
        handle = nullptr;
        Com.connected = 0;
    }
};

struct ChecksumCase {
    const char *name;
    Bytes data;
    uint16_t expected;
};

TEST(Verify, SumsUnsignedBytesModulo65536)
{
    // Worked sums: 0x80 + 0xFF = 0x17F, where signed bytes would give -129; 258 * 255 = 65790,
    // which less 65536 leaves 254.
    const ChecksumCase cases[] = {
        {"abc", {0x61, 0x62, 0x63}, 294},
        {"empty payload", {}, 0},
        {"bytes above 127 count as unsigned", {0x80, 0xFF}, 0x17F},
        {"258 bytes of FF wrap past 65535", Bytes(258, 0xFF), 254},
    };
    for (const ChecksumCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Verify(c.data.data(), static_cast<uint16_t>(c.data.size())),
                  c.expected);
    }
}

struct SendCase {
    const char *name;
    uint16_t command;
    Bytes payload;
    Bytes reportStart;  // report id through end byte; zeros follow
};

TEST_F(FrameTest, WritesTheExact65ByteReport)
{
    // Byte order to read off here: report id, 55 AA, command, length, payload, checksum, 16. The
    // two-byte numbers go low byte first: command 0x0102 as 02 01, and the sum 294 = 0x0126 as 26
    // 01.
    const SendCase cases[] = {
        {"configuration request", 0, {0x05, 0x00},
         {0x00, 0x55, 0xAA, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00, 0x05, 0x00, 0x16}},
        {"reset", 6, {0x00, 0x00},
         {0x00, 0x55, 0xAA, 0x06, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x16}},
        {"checksum 294 written low byte first", 4, {0x61, 0x62, 0x63},
         {0x00, 0x55, 0xAA, 0x04, 0x00, 0x03, 0x00, 0x61, 0x62, 0x63, 0x26, 0x01,
          0x16}},
        {"empty payload", 0x0102, {},
         {0x00, 0x55, 0xAA, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x16}},
    };
    for (const SendCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of an earlier, longer report must not reach the padding.
        std::memset(Com.txReport, 0xEE, sizeof Com.txReport);
        std::copy(c.payload.begin(), c.payload.end(), TxBuffer);
        // Reports of the earlier cases stay in the list, so growth by one is checked, not the
        // total.
        const size_t before = SimWrittenReports().size();

        EXPECT_EQ(FrameData(c.command, TxBuffer,
                            static_cast<uint16_t>(c.payload.size())), 1);

        ASSERT_EQ(SimWrittenReports().size(), before + 1);
        EXPECT_EQ(SimWrittenReports().back(), OutputReport(c.reportStart));
        EXPECT_TRUE(std::equal(c.payload.begin(), c.payload.end(), TxBuffer))
            << "sending changed TxBuffer";
    }
}

TEST_F(FrameTest, FiftyFiveBytesFillTheReportAndFiftySixAreRefused)
{
    // A frame adds 10 bytes to its payload: id 1, sync 2, command 2, length 2, checksum 2, end 1.
    // So 65 - 10 = 55 is the longest payload, and 56 is the first to refuse.
    for (int i = 0; i < 56; i++)
        TxBuffer[i] = static_cast<uint8_t>(i + 1);

    ASSERT_EQ(FrameData(5, TxBuffer, 55), 1);
    ASSERT_EQ(SimWrittenReports().size(), 1u);
    const Bytes &report = SimWrittenReports()[0];
    ASSERT_EQ(report.size(), 65u);
    EXPECT_EQ(report[5], 55);
    EXPECT_EQ(report[6], 0);
    EXPECT_EQ(report[7], 1);
    EXPECT_EQ(report[61], 55);
    // 1 + 2 + ... + 55 = 1540 = 0x0604
    EXPECT_EQ(report[62], 0x04);
    EXPECT_EQ(report[63], 0x06);
    EXPECT_EQ(report[64], 0x16);

    // Copied before the refused calls, to show that the length is checked before the area is
    // touched. With 0xFFFF a 16-bit sum of length and 10 would wrap to 9 and seem to fit.
    const Bytes txBefore(Com.txReport, Com.txReport + sizeof Com.txReport);
    EXPECT_EQ(FrameData(5, TxBuffer, 56), 0);
    EXPECT_EQ(FrameData(5, TxBuffer, 0xFFFF), 0);
    EXPECT_EQ(SimWrittenReports().size(), 1u);
    EXPECT_EQ(Bytes(Com.txReport, Com.txReport + sizeof Com.txReport), txBefore);
}

TEST_F(FrameTest, DisconnectedSendsNothingAndLeavesTheTransmitAreaAlone)
{
    Com.connected = 0;
    // A varied pattern shows a cleared area as well as one partly written.
    for (size_t i = 0; i < sizeof Com.txReport; i++)
        Com.txReport[i] = static_cast<uint8_t>(i * 7);
    const Bytes txBefore(Com.txReport, Com.txReport + sizeof Com.txReport);
    TxBuffer[0] = 5;

    EXPECT_EQ(FrameData(0, TxBuffer, 2), 0);

    EXPECT_EQ(Bytes(Com.txReport, Com.txReport + sizeof Com.txReport), txBefore);
    EXPECT_TRUE(SimWrittenReports().empty());
}

struct ReceiveCase {
    const char *name;
    Bytes report;       // bytes at the start of rxReport; the rest are zero
    int bytesRead;      // what the read returned
    int accepted;
    uint16_t command;   // expected when accepted
    uint16_t length;
    uint16_t checksum;
};

Bytes With(Bytes bytes, size_t offset, uint8_t value)
{
    // bytes is the caller's copy, so the original frame stays whole and calls can be nested to
    // change two places.
    bytes[offset] = value;
    return bytes;
}

TEST(AcceptFrame, AcceptsOnlyCompleteValidFrames)
{
    // Offsets in a received frame: 0 sync, 2 command, 4 length, 6 payload, 8 checksum, 10 end
    // byte. The cases below damage it by these numbers.
    const Bytes ack = InputFrame(15, {0x05, 0x00});  // 11 bytes of frame
    // F8 01 is 0x01F8 = 504. With the 9 bytes around a payload that makes 513, one past the 512 of
    // the receive area, while 503 fills it exactly.
    Bytes header504 = {0x55, 0xAA, 0x01, 0x00, 0xF8, 0x01};  // length 504
    Bytes frame503 = InputFrame(1, Bytes(503, 0));            // fills 512

    const ReceiveCase cases[] = {
        {"valid acknowledgement", ack, 64, 1, 15, 2, 5},
        {"time-out, even with a frame in the area", ack, 0, 0, 0, 0, 0},
        {"read error", ack, -1, 0, 0, 0, 0},
        {"sync arrives as AA 55", With(With(ack, 0, 0xAA), 1, 0x55), 64, 0, 0, 0, 0},
        {"end byte 17", With(ack, 10, 0x17), 64, 0, 0, 0, 0},
        {"wrong checksum", With(ack, 8, 0x06), 64, 0, 0, 0, 0},
        {"payload changed under the checksum", With(ack, 6, 0x04), 64, 0, 0, 0, 0},
        {"frame exactly as long as the bytes read", ack, 11, 1, 15, 2, 5},
        {"frame one byte longer than the bytes read", ack, 10, 0, 0, 0, 0},
        {"only the sync was read", ack, 2, 0, 0, 0, 0},
        {"length 56 cannot fit a 64-byte read", With(ack, 4, 56), 64, 0, 0, 0, 0},
        {"length FFFF does not wrap", With(With(ack, 4, 0xFF), 5, 0xFF), 64, 0, 0, 0, 0},
        {"empty payload", InputFrame(9, {}), 9, 1, 9, 0, 0},
        {"command 4 accepted", InputFrame(4, {0x01, 0x02}), 64, 1, 4, 2, 3},
        {"command 9 accepted", InputFrame(9, {0xFF}), 64, 1, 9, 1, 0xFF},
        {"longest frame of one report", InputFrame(2, Bytes(55, 0x10)), 64, 1, 2, 55, 880},
        {"frame filling the whole receive area", frame503, 1000, 1, 1, 503, 0},
        {"length reaching past the receive area", header504, 1000, 0, 0, 0, 0},
    };
    for (const ReceiveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record also clears the receive area, so that no bytes of a longer earlier case
        // lie behind a short frame.
        Com = LinkRecord{};
        std::copy(c.report.begin(), c.report.end(), Com.rxReport);

        EXPECT_EQ(AcceptFrame(c.bytesRead), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(Com.rxCommand, c.command);
            EXPECT_EQ(Com.rxLength, c.length);
            EXPECT_EQ(Com.rxChecksum, c.checksum);
        }
    }
}

TEST_F(FrameTest, AReportReadFromTheDeviceIsAccepted)
{
    const uint8_t payload[] = {0x06, 0x00};
    ASSERT_EQ(SimQueueFrame(15, payload, sizeof payload), 1);

    // 65 bytes are asked for and 64 come: a received report has no id byte in front, so its
    // payload starts at 6 and not at 7 as in a sent one.
    const int bytesRead = hid_read_timeout(handle, Com.rxReport, 65, 100);

    EXPECT_EQ(bytesRead, 64);
    EXPECT_EQ(AcceptFrame(bytesRead), 1);
    EXPECT_EQ(Com.rxCommand, 15);
    EXPECT_EQ(Com.rxLength, 2);
    EXPECT_EQ(Com.rxReport[6], 0x06);
}

}  // namespace
