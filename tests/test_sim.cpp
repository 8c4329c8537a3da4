// The simulated controller as the program meets it through hidapi: the
// hidraw conventions of reads and writes, and the controller's answers to
// the frames it is sent.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include "sim/sim.h"
#include "tests/wire.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Works on a by-value copy, so shared constants such as CONFIG_REQUEST stay intact and calls can
// be nested to change two bytes. There is no bounds check: offset must lie inside bytes.
Bytes With(Bytes bytes, size_t offset, uint8_t value)
{
    bytes[offset] = value;
    return bytes;
}

// Passes the report on with its own size, so the result can be compared with the 65 bytes of a
// whole output report: the report number 0 in front and 64 bytes behind it.
int Write(hid_device *dev, const Bytes &report)
{
    return hid_write(dev, report.data(), report.size());
}

// Reads one report with the program's buffer size; *result gets the return.
Bytes Read(hid_device *dev, int milliseconds, int *result)
{
    // One byte larger than a 64-byte input report, so a whole report fits and a read that counted
    // the report number as well would show up as 65.
    uint8_t buffer[65];
    *result = hid_read_timeout(dev, buffer, sizeof buffer, milliseconds);
    // A failed read gives -1 and a time-out 0. Both become an empty vector, so callers that must
    // tell them apart have to look at *result.
    return Bytes(buffer, buffer + (*result > 0 ? *result : 0));
}

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

hid_device *OpenController()
{
    return hid_open(SIM_VENDOR_ID, SIM_PRODUCT_ID, nullptr);
}

// ---- hidapi conventions (scripted mode) ----------------------------------

struct OpenCase {
    // Shown by SCOPED_TRACE when a check fails, since the cases share the same lines of code.
    const char *name;
    bool present;
    unsigned short vendor;
    unsigned short product;
    const wchar_t *serial;
    bool opened;
};

TEST(SimHidapi, OpenFindsOnlyAPresentController)
{
    const OpenCase cases[] = {
        {"present, matching ids", true, 0x0483, 0x5750, nullptr, true},
        {"absent", false, 0x0483, 0x5750, nullptr, false},
        {"other vendor", true, 0x0484, 0x5750, nullptr, false},
        {"other product", true, 0x0483, 0x5751, nullptr, false},
        {"serial number asked for", true, 0x0483, 0x5750, L"1", false},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Choosing the mode again starts the case afresh. The open count checked below is 1 or 0
        // for the case alone, not a total over the loop.
        SimUseScripted();
        SimSetPresent(c.present);

        hid_device *dev = hid_open(c.vendor, c.product, c.serial);

        EXPECT_EQ(dev != nullptr, c.opened);
        EXPECT_EQ(SimIsOpen(), c.opened);
        EXPECT_EQ(SimOpenCount(), c.opened ? 1 : 0);
        // For the refused cases dev is null here, so the loop also relies on hid_close accepting a
        // null handle.
        hid_close(dev);
        EXPECT_FALSE(SimIsOpen());
    }
}

TEST(SimHidapi, OnlyOneHandleAtATimeAndCloseAllowsReopening)
{
    SimUseScripted();
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(OpenController(), nullptr);

    hid_close(dev);
    // hid_exit comes after the close and ends the library's initialised state. No hid_init
    // follows: the next hid_open has to initialise it again by itself.
    hid_exit();
    EXPECT_FALSE(SimIsInitialised());
    EXPECT_NE(OpenController(), nullptr);
    EXPECT_TRUE(SimIsInitialised());
    // Two, because the refused second open is not counted and hid_exit does not set the count
    // back.
    EXPECT_EQ(SimOpenCount(), 2);
}

struct ReadSizeCase {
    const char *name;
    size_t queued;      // bytes the controller sent
    size_t asked;       // buffer length passed to the read
    int expected;       // bytes handed out
};

TEST(SimHidapi, ReadHandsOutOneReportWithoutReportId)
{
    const ReadSizeCase cases[] = {
        {"program's 65-byte buffer gets the 64 bytes", 64, 65, 64},
        {"exact size", 64, 64, 64},
        {"smaller buffer gets the start", 64, 10, 10},
        {"short report stays short", 5, 65, 5},
    };
    for (const ReadSizeCase &c : cases) {
        SCOPED_TRACE(c.name);
        SimUseScripted();
        hid_device *dev = OpenController();
        ASSERT_NE(dev, nullptr);
        // Rising values from 0x55 let the comparison notice shifted or swapped bytes. The longest
        // report ends at 0x55 + 63 = 0x94, so no sent byte equals the 0xEE filler below.
        Bytes sent(c.queued);
        for (size_t i = 0; i < sent.size(); i++)
            sent[i] = static_cast<uint8_t>(0x55 + i);
        ASSERT_EQ(SimQueueReport(sent.data(), sent.size()), 1);

        // Larger than the longest read asked for (65), so that buffer[result] is still inside the
        // array when the full 64 bytes come back.
        uint8_t buffer[80];
        std::memset(buffer, 0xEE, sizeof buffer);
        const int result = hid_read_timeout(dev, buffer, c.asked, 100);

        // Fatal on a mismatch, because result is used as a length and an index in the next lines
        // and -1 would reach in front of the buffer.
        ASSERT_EQ(result, c.expected);
        EXPECT_TRUE(std::equal(buffer, buffer + result, sent.begin()));
        EXPECT_EQ(buffer[result], 0xEE) << "wrote past the bytes it returned";
        // In the 10-byte case 54 bytes of the report were not handed out. They must be dropped,
        // since a reader would otherwise take them for the start of a new report.
        EXPECT_EQ(hid_read_timeout(dev, buffer, sizeof buffer, 0), 0)
            << "the rest of the report must not come as a second report";
        hid_close(dev);
    }
}

TEST(SimHidapi, ReadWithNothingWaitingReturnsZeroAfterTheTimeOut)
{
    for (int timeout : {0, 60}) {
        SCOPED_TRACE(timeout);
        SimUseScripted();
        hid_device *dev = OpenController();
        ASSERT_NE(dev, nullptr);
        // A value the reads here are not expected to give, so a result that was not set cannot
        // pass for the expected 0.
        int result = -2;

        const Clock::time_point start = Clock::now();
        Read(dev, timeout, &result);
        const double elapsed = MillisecondsSince(start);

        EXPECT_EQ(result, 0);
        // The lower bound shows that the read really waited. The upper one leaves half a second
        // for a busy machine, yet still catches a read that hangs.
        EXPECT_GE(elapsed, timeout);
        EXPECT_LT(elapsed, timeout + 500);
        hid_close(dev);
    }
}

TEST(SimHidapi, NonblockingReadReturnsAtOnceAndBlockingReadCannotHang)
{
    SimUseScripted();
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    uint8_t buffer[65];

    // Scripted: nothing can arrive during the call, so blocking fails.
    EXPECT_EQ(hid_read(dev, buffer, sizeof buffer), -1);
    // The same read on the same empty buffer now gives 0 instead of -1: in nonblocking mode an
    // empty buffer is a normal outcome and not an error.
    ASSERT_EQ(hid_set_nonblocking(dev, 1), 0);
    EXPECT_EQ(hid_read(dev, buffer, sizeof buffer), 0);
    // Command 15 is the acknowledgement. Its payload repeats the number of the command it answers,
    // here 6, the reset, low byte first.
    const Bytes ack = InputFrame(15, {0x06, 0x00});
    ASSERT_EQ(SimQueueReport(ack.data(), ack.size()), 1);
    EXPECT_EQ(hid_read(dev, buffer, sizeof buffer), 64);
    EXPECT_EQ(Bytes(buffer, buffer + 64), ack);
    hid_close(dev);
}

TEST(SimHidapi, UnpluggedHandleFailsUntilClosedAndOpenedAgain)
{
    SimUseScripted();
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    const Bytes ack = InputFrame(15, {0x05, 0x00});
    // Queued before the unplug on purpose: the read below has to report the lost device although
    // this report is still waiting.
    ASSERT_EQ(SimQueueReport(ack.data(), ack.size()), 1);

    SimUnplug();

    int result = 0;
    Read(dev, 50, &result);
    EXPECT_EQ(result, -1) << "a waiting report must not hide the unplug";
    EXPECT_EQ(Write(dev, OutputReport(6, {0, 0})), -1);
    EXPECT_TRUE(SimWrittenReports().empty());
    // Losing the device does not release the handle. Until hid_close is called it still counts as
    // the one open handle, which is why the next open is refused.
    EXPECT_TRUE(SimIsOpen());
    EXPECT_EQ(OpenController(), nullptr);

    // The order matters: close the dead handle, plug the controller in, then open. An open before
    // the close would be refused, and one before SimSetPresent(true) would find no device.
    hid_close(dev);
    SimSetPresent(true);
    dev = OpenController();
    ASSERT_NE(dev, nullptr);
    Read(dev, 0, &result);
    EXPECT_EQ(result, 0) << "reports from before the unplug are gone";
    EXPECT_EQ(Write(dev, OutputReport(6, {0, 0})), 65);
    EXPECT_EQ(SimOpenCount(), 2);
    hid_close(dev);
}

// hid_error returns wide text, narrowed here to compare it with plain literals. The cast keeps one
// char per character, which is enough for ASCII messages. A null text gives an empty string.
std::string Narrow(const wchar_t *text)
{
    std::string narrow;
    for (; text != nullptr && *text != 0; ++text)
        narrow += char(*text);
    return narrow;
}

// Runs against the answering controller and not in scripted mode, because the read after the write
// is part of the evidence: a whole reset would be acknowledged, while a cut one must bring
// nothing.
TEST(SimHidapi, WriteFaultsCutTheReportOrPullTheCableAsHidrawWouldSayIt)
{
    const Bytes reset = OutputReport(6, {0, 0});
    struct Case {
        // The short write counts as a success for hidapi, with the text "Success", and can be told
        // only by its length. The unplug gives -1 and makes the next read fail as well.
        SimFault fault;
        int written;              // what hid_write returns
        const char *writeError;   // hid_error after it
        int readAfter;            // what the next read returns
    };
    for (const Case &c :
         {Case{SIM_FAULT_SHORT_WRITE, SIM_SHORT_WRITE_LENGTH, "Success", 0},
          Case{SIM_FAULT_UNPLUG_ON_WRITE, -1, "No such device", -1}}) {
        SCOPED_TRACE(int(c.fault));
        SimUseController();
        hid_device *dev = OpenController();
        ASSERT_NE(dev, nullptr);
        SimSetFault(c.fault, true);
        EXPECT_EQ(Write(dev, reset), c.written);
        EXPECT_EQ(Narrow(hid_error(dev)), c.writeError);
        int result = -2;
        // The 50 ms read serves both cases: it returns 0 when the controller stays silent after
        // the cut frame, and -1 when the cable is out.
        Read(dev, 50, &result);
        EXPECT_EQ(result, c.readAfter) << "the cut reset is no frame; a pulled cable fails";
        if (c.readAfter < 0) {
            EXPECT_EQ(Narrow(hid_error(dev)), "hid_read_timeout: unexpected poll error (device disconnected)");
        }
        hid_close(dev);
        // The unplug case has left the controller absent. It is plugged in and the fault cleared,
        // so that neither is carried over into what follows.
        SimSetPresent(true);
        SimSetFault(c.fault, false);
    }
    // The unplug comes once: after the replug, writes go through again.
    SimUseController();
    SimSetFault(SIM_FAULT_UNPLUG_ON_WRITE, true);
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(Write(dev, reset), -1);
    hid_close(dev);
    SimSetPresent(true);
    dev = OpenController();
    ASSERT_NE(dev, nullptr);
    // The fault is still switched on here, as nothing has cleared it since the first write. The
    // full 65 bytes show that it acts on one write and is then used up.
    EXPECT_EQ(Write(dev, reset), 65);
    hid_close(dev);
}

TEST(SimHidapi, ALooseCableIsPulledWhileAReadWaitsAndTheControllerComesBack)
{
    SimUseScripted();
    // From here the simulation pulls the cable by itself; the test has no SimUnplug call. It can
    // therefore check that a read already waiting is woken by the loss.
    SimSetLooseCable(300, 200);
    EXPECT_EQ(hid_open_path("/dev/hidraw1"), nullptr);
    hid_device *dev = hid_open_path("/dev/hidraw0");
    ASSERT_NE(dev, nullptr);
    const Clock::time_point start = Clock::now();
    int result = -2;
    Read(dev, 5000, &result);
    EXPECT_EQ(result, -1);
    EXPECT_LT(MillisecondsSince(start), 4000) << "the read waited out its time-out";
    EXPECT_EQ(Narrow(hid_error(dev)), "hid_read_timeout: unexpected poll error (device disconnected)");
    // The dead handle is still open at this point, so the listing follows the presence of the
    // device and not the state of the handle.
    EXPECT_EQ(hid_enumerate(SIM_VENDOR_ID, SIM_PRODUCT_ID), nullptr);
    hid_close(dev);

    // Back a little later: listed and opened by its path, and pulled again.
    hid_device_info *listed = nullptr;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    // Polls because the moment of return is not known to the test. The deadline turns a controller
    // that stays away into a failed assertion instead of an endless loop.
    while (listed == nullptr && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        listed = hid_enumerate(SIM_VENDOR_ID, SIM_PRODUCT_ID);
    }
    ASSERT_NE(listed, nullptr);
    // The path belongs to the enumeration list, so the open has to come before the list is freed.
    dev = hid_open_path(listed->path);
    hid_free_enumeration(listed);
    ASSERT_NE(dev, nullptr);
    // The loose cable was set once, at the top. This second failure shows that the pulling repeats
    // after the controller has come back.
    Read(dev, 5000, &result);
    EXPECT_EQ(result, -1);
    hid_close(dev);
    EXPECT_EQ(SimOpenCount(), 2);
}

// As in Linux hidraw, whose ring has 64 slots and keeps one free to tell full from empty, 63
// reports fit. A full buffer refuses the new report and leaves the old ones untouched.
TEST(SimHidapi, BufferHolds63ReportsAndLosesNewOnesWhenFull)
{
    SimUseScripted();
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    for (int i = 0; i < 64; i++) {
        // The payload carries the report's number, so reading back 0 to 62 in order proves both
        // which reports were kept and that their order was.
        const Bytes report = InputFrame(1, {static_cast<uint8_t>(i)});
        EXPECT_EQ(SimQueueReport(report.data(), report.size()), i < 63 ? 1 : 0)
            << "report " << i;
    }

    for (int i = 0; i < 63; i++) {
        int result = 0;
        const Bytes got = Read(dev, 0, &result);
        ASSERT_EQ(result, 64) << "report " << i;
        EXPECT_EQ(got, InputFrame(1, {static_cast<uint8_t>(i)})) << "report " << i;
    }
    int result = -2;
    Read(dev, 0, &result);
    EXPECT_EQ(result, 0) << "the 64th report was kept";

    // Room freed by reading can be used again: the overflow above does not block the buffer for
    // later reports.
    const Bytes later = InputFrame(1, {0xFF});
    EXPECT_EQ(SimQueueReport(later.data(), later.size()), 1);
    hid_close(dev);
}

// Two ways to lose a report: it arrives while no handle is open, and the queue call says 0, or it
// was accepted and is still unread when the handle is closed.
TEST(SimHidapi, ReportsArrivingWithoutAnOpenHandleAreLost)
{
    SimUseScripted();
    const Bytes ack = InputFrame(15, {0x06, 0x00});
    EXPECT_EQ(SimQueueReport(ack.data(), ack.size()), 0);
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(SimQueueReport(ack.data(), ack.size()), 1);
    hid_close(dev);

    dev = OpenController();
    ASSERT_NE(dev, nullptr);
    int result = -2;
    Read(dev, 0, &result);
    EXPECT_EQ(result, 0);
    hid_close(dev);
}

TEST(SimHidapi, WriteRecordsEveryReportExactlyAsPassedIn)
{
    SimUseScripted();
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    const Bytes reset = OutputReport(6, {0, 0});
    const Bytes shortReport = {0x00, 0x55, 0xAA, 0x01};

    EXPECT_EQ(Write(dev, reset), 65);
    // A report shorter than 65 bytes is accepted and recorded with its four bytes, without
    // padding. The return value is the length passed in.
    EXPECT_EQ(Write(dev, shortReport), 4);

    const std::vector<Bytes> expected = {reset, shortReport};
    EXPECT_EQ(SimWrittenReports(), expected);
    hid_close(dev);
}

// The length is kept apart from the report, so that a case can pass a length of 0 with good data.
// With nullData set, a good length goes with a null pointer.
struct BadWriteCase {
    const char *name;
    bool closedFirst;
    Bytes report;
    size_t length;
    bool nullData;
};

TEST(SimHidapi, BadWritesFailAndAreNotRecorded)
{
    const Bytes reset = OutputReport(6, {0, 0});
    // One byte more than the largest output report, 1 + 64 = 65. The extra byte really exists, so
    // the length of 66 stays within the vector.
    Bytes longer = reset;
    longer.push_back(0);
    const BadWriteCase cases[] = {
        {"no data", false, reset, 65, true},
        {"zero length", false, reset, 0, false},
        {"longer than the report", false, longer, 66, false},
        {"numbered report", false, With(reset, 0, 1), 65, false},
        {"handle already closed", true, reset, 65, false},
    };
    for (const BadWriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears the record of writes; without that, the check for an empty record would
        // depend on the cases before.
        SimUseScripted();
        hid_device *dev = OpenController();
        ASSERT_NE(dev, nullptr);
        if (c.closedFirst)
            hid_close(dev);

        EXPECT_EQ(hid_write(dev, c.nullData ? nullptr : c.report.data(), c.length), -1);

        EXPECT_TRUE(SimWrittenReports().empty());
        hid_close(dev);
    }
    EXPECT_EQ(hid_write(nullptr, reset.data(), reset.size()), -1);
}

// ---- the controller ------------------------------------------------------

// The factory configuration reply: settings, info values 1 to 4, opaque
// block.
const Bytes FACTORY_REPLY = {
    0x01, 0x03, 0x43, 0x04, 0x38, 0x04, 0x01, 0x0F, 0x64, 0x00, 0x64, 0x00,
    0x64, 0x00, 0x3C, 0x00, 0x28, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00, 0x00,
    0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x00, 0x00,
    0x02, 0x03, 0x04, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// Command 0 asks for data and its payload names what is wanted, low byte first: 5 is the
// configuration, answered by a frame of command 5, while 2 and 3 ask for the sensor records.
const Bytes CONFIG_REQUEST = OutputReport(0, {0x05, 0x00});
const Bytes RESET = OutputReport(6, {0x00, 0x00});

// Gives each test a newly selected controller and one open handle. A test that closes dev must
// open it again, as the unplug test does, because TearDown closes whatever dev holds.
class SimController : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimUseController();
        dev = OpenController();
        // A failure here skips the test body, but GoogleTest still calls TearDown, which then
        // passes the null dev to hid_close.
        ASSERT_NE(dev, nullptr);
    }

    void TearDown() override { hid_close(dev); }

    // Fails unless nothing more arrives within a time in which any answer
    // would have come.
    void ExpectSilence()
    {
        int result = -2;
        const Bytes got = Read(dev, 10 * SIM_REPLY_DELAY_MS, &result);
        EXPECT_EQ(result, 0) << "unexpected report of " << got.size() << " bytes";
    }

    hid_device *dev = nullptr;
};

TEST_F(SimController, ResetIsAcknowledgedOnALaterRead)
{
    // Taken before the write, so that the lower bound covers the whole delay: an answer ready as
    // soon as the write returns would come in too early and fail.
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(Write(dev, RESET), 65);

    int result = 0;
    const Bytes got = Read(dev, 1000, &result);
    const double elapsed = MillisecondsSince(start);

    ASSERT_EQ(result, 64);
    EXPECT_EQ(got, InputFrame(15, {0x06, 0x00}));
    EXPECT_GE(elapsed, SIM_REPLY_DELAY_MS) << "answered inside the write";
    EXPECT_LT(elapsed, 500) << "the read waited past the answer";
    EXPECT_EQ(SimWrittenReports(), std::vector<Bytes>{RESET});
    ExpectSilence();
}

TEST_F(SimController, ConfigurationRequestIsAnsweredWithThe54ByteReply)
{
    ASSERT_EQ(Write(dev, CONFIG_REQUEST), 65);

    int result = 0;
    const Bytes got = Read(dev, 1000, &result);

    ASSERT_EQ(result, 64);
    EXPECT_EQ(got, InputFrame(5, FACTORY_REPLY));
    // Header, then the checksum 775 and the end byte behind the payload.
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 6),
              (Bytes{0x55, 0xAA, 0x05, 0x00, 0x36, 0x00}));
    // The payload starts at offset 6 and has 0x36 = 54 bytes, so the checksum is at 60. The
    // payload bytes add up to 775 = 0x0307, sent as 07 03. The end byte is at 62, and one zero
    // fills the report to 64.
    EXPECT_EQ(Bytes(got.begin() + 60, got.end()), (Bytes{0x07, 0x03, 0x16, 0x00}));
    ExpectSilence();
}

// Sends 26 bytes of settings and 12 opaque bytes, then reads them back. Negative and two-byte
// values are included so that a mistake in sign or byte order shows, for example CE FF, which is
// 0xFFCE or -50.
TEST_F(SimController, ConfigurationWriteIsStoredAndAcknowledged)
{
    const Bytes settings = {
        0x02, 0x04, 0xD0, 0x07, 0xB8, 0x0B, 0x03, 0x2A,  // 2, 4, 20.00 V, 30.00 V, 3, 42
        0xCE, 0xFF, 0x96, 0x00, 0xC8, 0x00,              // gains -50, 150, 200
        0x3E, 0x00, 0x2D, 0x00,                          // velocities 62, 45
        0x9C, 0xFF, 0x78, 0x00,                          // gimbal -100, 120
        0xFF, 0xFF, 0x07, 0x00,                          // settings -1, 7
    };
    const Bytes opaque = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,
                          0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB};
    Bytes write = settings;
    write.insert(write.end(), opaque.begin(), opaque.end());
    ASSERT_EQ(write.size(), 38u);

    ASSERT_EQ(Write(dev, OutputReport(5, write)), 65);
    int result = 0;
    EXPECT_EQ(Read(dev, 1000, &result), InputFrame(15, {0x05, 0x00}));
    // Looks at the decoded fields too. An echo of the stored bytes would pass the comparison below
    // even if the controller had read them wrongly: D0 07 must become 0x07D0 = 2000.
    EXPECT_EQ(SimConfig.attitudeGain, -50);
    EXPECT_EQ(SimConfig.lowVoltage, 2000);

    // The info values are not part of a write and stay as they were.
    Bytes reply = settings;
    // In the reply these 16 bytes stand between the settings and the opaque block, which gives 26
    // + 16 + 12 = 54 bytes, against 38 in the write.
    const Bytes info = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    reply.insert(reply.end(), info.begin(), info.end());
    reply.insert(reply.end(), opaque.begin(), opaque.end());
    ASSERT_EQ(Write(dev, CONFIG_REQUEST), 65);
    EXPECT_EQ(Read(dev, 1000, &result), InputFrame(5, reply));
    ExpectSilence();
}

struct IgnoredCase {
    const char *name;
    Bytes report;
};

// Spoils one thing per case. The length case uses 56 because the other frame parts take 9 bytes:
// 56 + 9 = 65 is one more than the 64 bytes available. The last three are well-formed frames whose
// payload size does not fit their command.
TEST(SimControllerFrames, InvalidFramesGetNoAnswer)
{
    // Offsets in the output report: 1, 2 sync, 5 length, 9 checksum, 11 end.
    const IgnoredCase cases[] = {
        {"wrong checksum", With(CONFIG_REQUEST, 9, 0x06)},
        {"end byte 17", With(CONFIG_REQUEST, 11, 0x17)},
        {"sync AA 55", With(With(CONFIG_REQUEST, 1, 0xAA), 2, 0x55)},
        {"length beyond the report", With(CONFIG_REQUEST, 5, 56)},
        {"request of one byte", OutputReport(0, {0x05})},
        {"configuration write one byte short", OutputReport(5, Bytes(37, 2))},
        {"reset of three bytes", OutputReport(6, {0, 0, 0})},
    };
    for (const IgnoredCase &c : cases) {
        SCOPED_TRACE(c.name);
        SimUseController();
        hid_device *dev = OpenController();
        ASSERT_NE(dev, nullptr);

        // The write itself succeeds with 65 bytes. Rejecting a bad frame is the controller's
        // business and is seen only in the missing answer.
        ASSERT_EQ(Write(dev, c.report), 65);
        // A good reset follows as a marker: its acknowledgement also proves that the bad frame has
        // not stopped the controller from understanding the next one.
        ASSERT_EQ(Write(dev, RESET), 65);

        // The controller answers in order, so an answer to the bad frame
        // would come first.
        int result = 0;
        EXPECT_EQ(Read(dev, 1000, &result), InputFrame(15, {0x06, 0x00}));
        Read(dev, 10 * SIM_REPLY_DELAY_MS, &result);
        EXPECT_EQ(result, 0);
        // Aimed at the short configuration write. Its 37 bytes are all 2, while the factory
        // airframe is 1, so even a partly stored write would show here.
        EXPECT_EQ(SimConfig.airframeType, SIM_FACTORY_CONFIG.airframeType);
        hid_close(dev);
    }
}

// One fault, the command written under it and what may come back. An empty answers list means that
// silence is expected.
struct FaultCase {
    const char *name;
    SimFault fault;
    Bytes written;
    std::vector<Bytes> answers;  // every report that must arrive, in order
};

TEST(SimControllerFrames, FaultsSpoilTheAnswers)
{
    // One byte less than the full 54. InputFrame builds a matching length and checksum around it,
    // so the frame is valid in itself and can be told only by its payload size.
    const Bytes shortReply(FACTORY_REPLY.begin(), FACTORY_REPLY.begin() + 53);
    const FaultCase cases[] = {
        {"no acknowledgement of a reset", SIM_FAULT_NO_ACK, RESET, {}},
        {"no acknowledgement of a write", SIM_FAULT_NO_ACK,
         OutputReport(5, Bytes(38, 1)), {}},
        {"a request is still answered", SIM_FAULT_NO_ACK, CONFIG_REQUEST,
         {InputFrame(5, FACTORY_REPLY)}},
        {"short configuration reply", SIM_FAULT_SHORT_REPLY, CONFIG_REQUEST,
         {InputFrame(5, shortReply)}},
        {"checksum one too big", SIM_FAULT_BAD_CHECKSUM, RESET,
         {With(InputFrame(15, {0x06, 0x00}), 8, 0x07)}},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        SimUseController();
        // Set after the mode is chosen and before the write, so the fault is in force when the
        // controller makes its answer.
        SimSetFault(c.fault, true);
        hid_device *dev = OpenController();
        ASSERT_NE(dev, nullptr);

        ASSERT_EQ(Write(dev, c.written), 65);

        int result = 0;
        for (const Bytes &answer : c.answers)
            EXPECT_EQ(Read(dev, 1000, &result), answer);
        // After the expected answers nothing more may come. For the cases with an empty list this
        // is the actual check.
        Read(dev, 10 * SIM_REPLY_DELAY_MS, &result);
        EXPECT_EQ(result, 0);
        hid_close(dev);
    }
}

TEST_F(SimController, GarbageComesBeforeTheAnswer)
{
    SimSetFault(SIM_FAULT_GARBAGE, true);
    ASSERT_EQ(Write(dev, RESET), 65);

    int result = 0;
    const Bytes noise = Read(dev, 1000, &result);
    ASSERT_EQ(result, 64);
    // Noise that began with 55 AA would look like the start of a frame. The acknowledgement after
    // it must still arrive whole, in a report of its own.
    EXPECT_FALSE(noise[0] == 0x55 && noise[1] == 0xAA) << "noise carries a sync";
    EXPECT_EQ(Read(dev, 1000, &result), InputFrame(15, {0x06, 0x00}));

    SimSetFault(SIM_FAULT_GARBAGE, false);
    ASSERT_EQ(Write(dev, RESET), 65);
    EXPECT_EQ(Read(dev, 1000, &result), InputFrame(15, {0x06, 0x00}));
    ExpectSilence();
}

// The counterpart of the scripted mode, where a blocking read on an empty buffer fails: here an
// answer is on its way, so hid_read waits for it and returns the 64 bytes.
TEST_F(SimController, BlockingReadWaitsForTheAnswer)
{
    ASSERT_EQ(Write(dev, RESET), 65);
    uint8_t buffer[65];

    ASSERT_EQ(hid_read(dev, buffer, sizeof buffer), 64);
    EXPECT_EQ(Bytes(buffer, buffer + 64), InputFrame(15, {0x06, 0x00}));
}

TEST_F(SimController, UnplugLosesTheAnswerInFlight)
{
    ASSERT_EQ(Write(dev, RESET), 65);
    // Follows the write at once, while the acknowledgement is still held back by the reply delay.
    // It must neither reach this handle nor turn up after the replug.
    SimUnplug();
    int result = 0;
    Read(dev, 10 * SIM_REPLY_DELAY_MS, &result);
    EXPECT_EQ(result, -1);

    hid_close(dev);
    SimSetPresent(true);
    dev = OpenController();
    ASSERT_NE(dev, nullptr);
    ExpectSilence();
}

// ---- the controller in flight --------------------------------------------

// An input frame taken apart by its layout: sync, command, length, payload,
// checksum, end byte.  valid is false when any of them is wrong.
struct Parsed {
    // Check this before using the rest: for a report that fails any test, command stays 0 and
    // payload stays empty.
    bool valid;
    uint16_t command;
    Bytes payload;
};

// Checks sizes before it reads by them. An acknowledgement with n = 2, for instance, has its
// payload at 6 and 7, the checksum at 8 and 9 and the end byte at 10.
Parsed Parse(const Bytes &report)
{
    Parsed p{false, 0, {}};
    // 9 is the size of a frame without payload: two bytes each for sync, command, length and
    // checksum, and the end byte.
    if (report.size() < 9 || report[0] != 0x55 || report[1] != 0xAA)
        return p;
    const size_t n = report[4] | (report[5] << 8);
    // Must come before the payload is copied and the bytes at 6 + n to 8 + n are read, since n is
    // taken from the report and can be up to 65535. In a 64-byte report the largest payload is 55.
    if (n + 9 > report.size())
        return p;
    const Bytes payload(report.begin() + 6, report.begin() + 6 + static_cast<long>(n));
    if ((report[6 + n] | (report[7 + n] << 8)) != FrameChecksum(payload) || report[8 + n] != 0x16)
        return p;
    p.valid = true;
    p.command = static_cast<uint16_t>(report[2] | (report[3] << 8));
    p.payload = payload;
    return p;
}

// Joins two bytes, low byte first, and reads them as signed: 9C FF gives 0xFF9C, which is -100.
// The caller must make sure that at + 1 is inside b.
int16_t S16(const Bytes &b, size_t at)
{
    return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

uint16_t U16(const Bytes &b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t U32(const Bytes &b, size_t at)
{
    // The top byte is widened to unsigned before the shift. As an int, a value of 0x80 or more
    // moved up by 24 bits would run into the sign bit.
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                 (uint32_t(b[at + 3]) << 24));
}

// Every report that arrives until `done` says the reports so far are
// enough, or `milliseconds` have passed, parsed, read as fast as they come.
// Stops early on a read error.  Waiting for enough, rather than for a time,
// serves the tests that count what the controller sent however long this
// reader was kept from running.
using Enough = std::function<bool(const std::vector<Parsed> &)>;
std::vector<Parsed> ReadUntil(hid_device *dev, const Enough &done, int milliseconds = 5000)
{
    std::vector<Parsed> got;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    // Asks done before each read, so no report is taken beyond those that were enough. Each pass
    // adds at most one report, which lets callers rely on exact counts.
    for (Clock::time_point now = Clock::now(); now < end && !done(got); now = Clock::now()) {
        // The time left is rounded down to whole milliseconds, so in the last fraction the read
        // just polls. A read that returns 0 does not end the loop; the clock or done does.
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count());
        int result = 0;
        const Bytes report = Read(dev, left, &result);
        if (result < 0)
            break;
        if (result > 0)
            got.push_back(Parse(report));
    }
    return got;
}

// Every report that arrives within `milliseconds`.
std::vector<Parsed> ReadFor(hid_device *dev, int milliseconds)
{
    return ReadUntil(dev, [](const std::vector<Parsed> &) { return false; }, milliseconds);
}

// The reports after the first acknowledgement (command 15) in `got`, or -1
// while none has come.
int ReportsAfterAck(const std::vector<Parsed> &got)
{
    for (size_t i = 0; i < got.size(); i++)
        if (got[i].command == 15)
            return int(got.size() - i - 1);
    return -1;
}

// The real-time payload fields the tests look at.
struct Live {
    int8_t stick[4];
    uint8_t bar;
    uint16_t flags;
    uint8_t status;
    int16_t readout1;
};

// Picks fields from the 29-byte real-time payload without checking its size; byte 28 is the last
// one. Pass a payload from a valid frame of command 1, since that of an invalid frame is empty.
Live Decode(const Bytes &p)
{
    return {{int8_t(p[17]), int8_t(p[18]), int8_t(p[19]), int8_t(p[20])},
            p[25], U16(p, 26), p[28], S16(p, 0)};
}

TEST(SimStream, FramesComeAtTheChosenRateAndNeverInScriptedMode)
{
    struct Case {
        bool scripted;
        int rate;
    };
    for (const Case c : {Case{false, 50}, Case{false, 250}, Case{false, 1000}, Case{false, 0},
                         Case{true, 1000}}) {
        SCOPED_TRACE(std::to_string(c.rate) + (c.scripted ? " scripted" : ""));
        if (c.scripted)
            SimUseScripted();
        else
            SimUseController();
        // Two times are taken around the open because the stream starts somewhere between them:
        // the later one serves the lower bound of the frame count, the earlier one the upper
        // bound.
        const Clock::time_point beforeOpen = Clock::now();
        SimSetStreamRate(c.rate);
        hid_device *dev = OpenController();
        ASSERT_NE(dev, nullptr);
        const Clock::time_point opened = Clock::now();

        std::vector<Parsed> got = ReadFor(dev, 400);

        // The controller keeps time by the clock, so the count it sent does
        // not depend on how fast this reader was.  With the stream stopped,
        // every frame sent was read, lost to a full buffer, or still waits
        // in the buffer and is read now.  The bounds follow the time that
        // really passed, however loaded the machine.
        const Clock::time_point read = Clock::now();
        // The stream must stop before the counters are read and the buffer is drained. Otherwise
        // frames sent in between would be missing from one side of the comparison.
        SimSetStreamRate(0);
        const SimStreamCounters sent = SimStreamCount();
        const Clock::time_point counted = Clock::now();
        for (int result = 1; result > 0;) {
            const Bytes report = Read(dev, 0, &result);
            if (result > 0)
                got.push_back(Parse(report));
        }
        // In scripted mode no frames may come even with a rate of 1000 set, so the bounds are
        // worked out for a rate of 0.
        const int rate = c.scripted ? 0 : c.rate;
        auto frames = [rate](Clock::duration d) {
            return int(rate * std::chrono::duration_cast<std::chrono::microseconds>(d).count() / 1000000);
        };
        // At 250 frames a second and exactly 400 ms, fewest is 100 and the check accepts 100 - 5 -
        // 1 = 94 or more. The 5 percent and the extra frame allow for rounding and start-up; at
        // most one frame too many is allowed.
        const int fewest = frames(read - opened), most = frames(counted - beforeOpen);
        EXPECT_GE(int(sent.framesSent), fewest - fewest / 20 - 1);
        EXPECT_LE(int(sent.framesSent), most + 1);
        EXPECT_EQ(sent.framesSent - sent.framesLost, got.size());
        for (const Parsed &p : got) {
            ASSERT_TRUE(p.valid);
            ASSERT_EQ(p.command, 1);
            ASSERT_EQ(p.payload.size(), 29u);
        }
        hid_close(dev);
    }
    // A rate above the maximum is cut down to it and not refused.
    SimSetStreamRate(5000);
    EXPECT_EQ(SimStreamRate(), SIM_MAX_STREAM_RATE);
}

// Collects the distinct values of each field. A frozen field would leave one value in its set, so
// the sizes checked at the end prove movement, while the checks inside the loop prove the ranges.
TEST(SimStream, ValuesMoveAsAFlyingAircraftsDo)
{
    SimUseController();
    SimSetStreamRate(100);
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);

    const std::vector<Parsed> got = ReadFor(dev, 1700);

    ASSERT_GT(got.size(), 100u);
    std::set<int> sticks[4], bars, flags, readouts;
    for (const Parsed &p : got) {
        ASSERT_TRUE(p.valid);
        const Live live = Decode(p.payload);
        for (int k = 0; k < 4; k++) {
            sticks[k].insert(live.stick[k]);
            // The third stick runs from 0 to 100, the other three from -100 to 100.
            EXPECT_GE(live.stick[k], k == 2 ? 0 : -100);
            EXPECT_LE(live.stick[k], 100);
        }
        bars.insert(live.bar);
        EXPECT_LE(live.bar, 18);
        flags.insert(live.flags);
        // 0xE480 covers bits 7, 10, 13, 14 and 15. Bit 10 (0x0400) is the running flag that the
        // calibration tests look for; it must be clear here because no calibration was started.
        EXPECT_EQ(live.flags & 0xE480, 0) << "unused bits, running or locked flag set";
        readouts.insert(live.readout1);
        EXPECT_EQ(live.status, 0) << "no calibration has run";
    }
    for (int k = 0; k < 4; k++)
        EXPECT_GT(sticks[k].size(), 10u) << "stick " << k + 1 << " does not sweep";
    EXPECT_GT(bars.size(), 5u);
    EXPECT_GE(flags.size(), 2u);
    EXPECT_GT(readouts.size(), 10u);
    hid_close(dev);
}

TEST(SimStream, AFullBufferLosesTheNewestFramesAndCountsThem)
{
    SimUseController();
    SimSetStreamRate(1000);
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    uint8_t buffer[65];
    ASSERT_EQ(hid_read_timeout(dev, buffer, sizeof buffer, 100), 64);  // streaming
    // Empty the buffer first: on a loaded machine several frames may wait.
    for (int n = 0; hid_read_timeout(dev, buffer, sizeof buffer, 0) > 0 && n < 1000; n++) {
    }
    // Taken with the buffer just emptied. From here on, frames sent minus frames lost must equal
    // the frames drained; any left over from before would upset that sum.
    const SimStreamCounters before = SimStreamCount();

    // At 1000 frames a second about 200 frames arrive in this time, roughly three times what the
    // buffer holds, so it is certain to overflow.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the host does not read
    // The first read finds the buffer full; frames that arrive while it is
    // being emptied (a slow build takes more than a millisecond for it)
    // come on top, one a millisecond.
    int drained = 0;
    const Clock::time_point drainStart = Clock::now();
    while (hid_read_timeout(dev, buffer, sizeof buffer, 0) > 0 && drained < 1000)
        drained++;
    const auto drainMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - drainStart).count();

    const SimStreamCounters after = SimStreamCount();
    EXPECT_GE(drained, SIM_RING_CAPACITY);
    EXPECT_LE(drained, SIM_RING_CAPACITY + int(drainMs) + 1);
    EXPECT_GE(after.framesSent - before.framesSent, 190u);
    // Uses differences because the counters have been running since before the measurement. With
    // 200 sent and 137 lost, 63 would have to be read.
    EXPECT_EQ(after.framesSent - before.framesSent - (after.framesLost - before.framesLost),
              uint64_t(drained));
    hid_close(dev);
}

TEST(SimStream, UnpluggedMidStreamTheReadFailsAndAfterReplugTheStreamResumes)
{
    SimUseController();
    SimSetStreamRate(1000);
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    // 50 ms at 1000 frames a second would give about 50 frames. Asking for more than 30 leaves
    // room for a slow machine.
    EXPECT_GT(ReadFor(dev, 50).size(), 30u);

    SimUnplug();
    int result = 0;
    Read(dev, 50, &result);
    EXPECT_EQ(result, -1);
    hid_close(dev);

    SimSetPresent(true);
    // The rate is not set again: it outlasts the unplug, and opening the controller is enough for
    // the stream to go on.
    dev = OpenController();
    ASSERT_NE(dev, nullptr);
    const std::vector<Parsed> got = ReadFor(dev, 50);
    EXPECT_GT(got.size(), 30u);
    EXPECT_TRUE(!got.empty() && got[0].valid && got[0].command == 1);
    hid_close(dev);
}

TEST_F(SimController, SensorRequestsAreAnsweredWithPlausibleRecords)
{
    ASSERT_EQ(Write(dev, OutputReport(0, {0x02, 0x00})), 65);
    int result = 0;
    const Parsed one = Parse(Read(dev, 1000, &result));
    // Fatal, as is the size check below, because the fields are then read at fixed offsets that an
    // invalid frame's empty payload does not have.
    ASSERT_TRUE(one.valid);
    EXPECT_EQ(one.command, 2);
    ASSERT_EQ(one.payload.size(), 31u);
    EXPECT_NEAR(S16(one.payload, 4), 981, 5);        // gravity, hundredths
    EXPECT_NEAR(U16(one.payload, 25), 10132, 5);     // pressure at the odd offset
    EXPECT_NEAR(S16(one.payload, 27), 3625, 50);     // a temperature

    ASSERT_EQ(Write(dev, OutputReport(0, {0x03, 0x00})), 65);
    const Parsed two = Parse(Read(dev, 1000, &result));
    const int64_t unixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    ASSERT_TRUE(two.valid);
    EXPECT_EQ(two.command, 3);
    ASSERT_EQ(two.payload.size(), 22u);
    EXPECT_NEAR(int32_t(U32(two.payload, 0)), 473977000, 40);
    EXPECT_NEAR(int32_t(U32(two.payload, 4)), 85456000, 40);
    // GPS weeks begin on 6 January 1980; GPS time is 18 s ahead of UTC.
    const int64_t week = 604800000;
    // Milliseconds since the GPS epoch, which lies 315964800 s after the Unix epoch, plus the 18 s
    // lead, reduced to the time within a week of 7 * 86400000 = 604800000 ms.
    const int64_t expected = (unixMs - 315964800000LL + 18000) % week;
    const int64_t tow = U32(two.payload, 12);
    // Brings the difference into plus or minus half a week, so that a week's end between the two
    // clocks does no harm. With tow 10 and expected 604799990 the plain difference is -604799980,
    // but off is 20. The first added week is needed because % keeps the minus sign in C++.
    const int64_t off = ((tow - expected) % week + week + week / 2) % week - week / 2;
    EXPECT_LT(std::abs(off), 2000) << "time of week " << tow << ", clock says " << expected;
    EXPECT_EQ(two.payload[16], 14);                   // satellites
    ExpectSilence();
}

// The first payload byte chooses the calibration and differs from the kind later reported in the
// status: stick range is asked for with 4 and reported as 3. Channel reverse needs a third byte.
TEST(SimCalibration, EachCalibrationRunsThenIsAcknowledgedAndLeavesItsKind)
{
    struct Case {
        const char *name;
        Bytes payload;
        uint8_t kind;
    };
    const Case cases[] = {
        {"compass", {1, 0}, 1},
        {"stick range", {4, 0}, 3},
        {"stick centre", {6, 0}, 4},
        {"channel reverse", {5, 0, 0x05}, 5},
    };
    // At 100 frames a second the host's buffer holds 630 ms of the stream,
    // so a busy machine that keeps this reader waiting loses nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimUseController();
        SimSetStreamRate(100);
        SimSetCalibrationDuration(150);
        hid_device *dev = OpenController();
        ASSERT_NE(dev, nullptr);
        // Lets some idle frames in before the command, so that the change from idle to running can
        // be seen in the collected reports.
        ReadFor(dev, 20);
        ASSERT_EQ(Write(dev, OutputReport(4, c.payload)), 65);

        const std::vector<Parsed> got = ReadUntil(
            dev, [](const std::vector<Parsed> &so_far) { return ReportsAfterAck(so_far) >= 20; });

        // idle frames, then running frames, one acknowledgement, then the
        // kind without the running flag
        int stage = 0, running = 0, acks = 0, after = 0;
        for (const Parsed &p : got) {
            ASSERT_TRUE(p.valid);
            if (p.command == 15) {
                EXPECT_EQ(p.payload, (Bytes{0x04, 0x00}));
                acks++;
                stage = 2;
                continue;
            }
            ASSERT_EQ(p.command, 1);
            const Live live = Decode(p.payload);
            const bool flag = (live.flags & 0x0400) != 0;
            if (stage < 2 && flag) {
                stage = 1;
                running++;
                // While running, 128 is added to the kind: the compass shows 1 + 128 = 129 and,
                // when it is done, 1.
                EXPECT_EQ(live.status, c.kind + 128);
            } else if (stage == 0) {
                EXPECT_EQ(live.status, 0);
            } else {
                EXPECT_EQ(stage, 2) << "running flag cleared before the acknowledgement";
                EXPECT_FALSE(flag);
                EXPECT_EQ(live.status, c.kind);
                after++;
            }
        }
        EXPECT_EQ(acks, 1);
        EXPECT_GE(running, 13);  // 150 ms of frames at 100 a second
        EXPECT_LE(running, 16);
        // Exactly 20, because reading stops at the twentieth report after the acknowledgement. A
        // second acknowledgement would take the place of a frame and fail here too.
        EXPECT_EQ(after, 20);
        hid_close(dev);
    }
}

TEST(SimCalibration, MalformedCommandsStartNothingAndALaterOneReplacesTheFirst)
{
    // Channel reverse without its third byte, a compass command with a byte too many, a code that
    // starts nothing, and a command of a single byte.
    for (const Bytes &payload : {Bytes{5, 0}, Bytes{1, 0, 0}, Bytes{7, 0}, Bytes{4}}) {
        SimUseController();
        SimSetStreamRate(500);
        SimSetCalibrationDuration(50);
        hid_device *dev = OpenController();
        ASSERT_NE(dev, nullptr);
        ASSERT_EQ(Write(dev, OutputReport(4, payload)), 65);
        // Reads for 120 ms, well beyond the 50 ms duration, so that a calibration started by
        // mistake would show both its running flag and its acknowledgement.
        for (const Parsed &p : ReadFor(dev, 120)) {
            ASSERT_EQ(p.command, 1) << "acknowledged " << int(payload[0]);
            EXPECT_EQ(Decode(p.payload).flags & 0x0400, 0);
        }
        hid_close(dev);
    }

    SimUseController();
    SimSetStreamRate(100);
    SimSetCalibrationDuration(150);
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(Write(dev, OutputReport(4, {1, 0})), 65);
    std::vector<Parsed> got = ReadFor(dev, 60);
    // Sent about 60 ms into a calibration of 150 ms, so the first one is still running when the
    // second arrives.
    ASSERT_EQ(Write(dev, OutputReport(4, {6, 0})), 65);
    const std::vector<Parsed> rest = ReadUntil(
        dev, [](const std::vector<Parsed> &so_far) { return ReportsAfterAck(so_far) >= 10; });
    got.insert(got.end(), rest.begin(), rest.end());
    // The stream's statuses in turn, from the first that is not idle (a frame
    // may go out before the command arrives).
    std::vector<uint8_t> statuses;
    int acks = 0;
    // Records a status when it differs from the one before and skips the leading zeros. The result
    // is 1 + 128 = 129, then 4 + 128 = 132, then 4. A plain 1 would mean that the replaced
    // calibration had finished, and so would a second acknowledgement.
    for (const Parsed &p : got) {
        if (p.command == 15)
            acks++;
        else if ((p.payload[28] != 0 || !statuses.empty()) &&
                 (statuses.empty() || statuses.back() != p.payload[28]))
            statuses.push_back(p.payload[28]);
    }
    EXPECT_EQ(acks, 1);
    EXPECT_EQ(statuses, (std::vector<uint8_t>{129, 132, 4}));
    hid_close(dev);
}

TEST(SimCalibration, WithoutAcknowledgementsTheCalibrationStillEnds)
{
    SimUseController();
    SimSetFault(SIM_FAULT_NO_ACK, true);
    SimSetStreamRate(100);
    SimSetCalibrationDuration(50);
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(Write(dev, OutputReport(4, {4, 0})), 65);
    // Until a tenth of a second after the calibration should have ended.
    const std::vector<Parsed> got = ReadUntil(dev, [](const std::vector<Parsed> &so_far) {
        return so_far.size() >= 15;
    });
    ASSERT_FALSE(got.empty());
    for (const Parsed &p : got)
        ASSERT_EQ(p.command, 1);
    // The last frame shows the finished state: kind 3 without the added 128. The fault holds back
    // the acknowledgement and nothing else.
    EXPECT_EQ(Decode(got.back().payload).status, 3);
    EXPECT_EQ(Decode(got.back().payload).flags & 0x0400, 0);
    hid_close(dev);
}

TEST(SimDemo, TheDemoControllerStreamsAndHoldsAFlownAircraftsSettings)
{
    SimUseDemo();
    EXPECT_EQ(SimStreamRate(), 50);
    hid_device *dev = OpenController();
    ASSERT_NE(dev, nullptr);
    ASSERT_EQ(Write(dev, CONFIG_REQUEST), 65);
    // Starts out invalid, so the assertion after the loop fails if no configuration reply came
    // before the time ran out.
    Parsed reply{false, 0, {}};
    int frames = 0;
    // Waits for both the reply and ten stream frames, in whatever order they come, since the
    // answer travels between the frames of the running stream.
    auto enough = [](const std::vector<Parsed> &so_far) {
        auto count = [&](uint16_t command) {
            return std::count_if(so_far.begin(), so_far.end(),
                                 [command](const Parsed &p) { return p.command == command; });
        };
        return count(5) > 0 && count(1) >= 10;
    };
    for (const Parsed &p : ReadUntil(dev, enough)) {
        if (p.command == 5)
            reply = p;
        else if (p.command == 1)
            frames++;
    }
    EXPECT_GE(frames, 10);
    ASSERT_TRUE(reply.valid);
    ASSERT_EQ(reply.payload.size(), 54u);
    const Bytes &r = reply.payload;
    EXPECT_EQ(r[0], 3);               // airframe
    EXPECT_EQ(r[1], 2);               // receiver
    EXPECT_EQ(U16(r, 2), 1490);       // low voltage
    EXPECT_EQ(U16(r, 4), 1440);       // landing voltage
    EXPECT_EQ(r[6], 2);               // failsafe
    // Bytes 8 to 25 hold the gains, velocities, gimbal and further settings. One differing byte is
    // enough to show that they are not the factory values.
    EXPECT_NE(Bytes(r.begin() + 8, r.begin() + 26), Bytes(FACTORY_REPLY.begin() + 8, FACTORY_REPLY.begin() + 26));
    EXPECT_EQ(U32(r, 26), 20251u);    // first info value
    EXPECT_NE(Bytes(r.begin() + 42, r.end()), Bytes(FACTORY_REPLY.begin() + 42, FACTORY_REPLY.end()));
    hid_close(dev);
}

}  // namespace
