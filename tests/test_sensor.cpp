// The two sensor-check replies shown on SENSOR_PAGE, fed through the
// receive loop from the scripted simulated controller.
#include "app/shell.h"
#include "calib/sensor.h"
#include "link/connect.h"
#include "link/frame.h"
#include "sim/sim.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Payload = std::vector<uint8_t>;

// Stores the low `width` bytes of value, least significant first, so 0x1234 goes out as 34 12.
// Negative inputs are first cast to the field's unsigned type. A field that runs past the payload
// makes at() throw instead of writing beyond it.
void Put(Payload &p, int offset, uint32_t value, int width)
{
    for (int i = 0; i < width; i++)
        p.at(offset + i) = uint8_t(value >> (8 * i));
}

class SensorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartConnected(LANGUAGE_ENGLISH);
    }
    void TearDown() override { Disconnect(MAIN_PANEL); }

    static void Deliver(uint16_t command, const std::vector<uint8_t> &payload)
    {
        DeliverFrame(command, payload);
    }
    static double Real(int control) { return ControlReal(SENSOR_PAGE, control); }
    static int Int(int control) { return ControlInt(SENSOR_PAGE, control); }
    static Payload Sensor2(uint32_t timeOfWeek)
    {
        // A whole 22-byte record, zero except for the time field in bytes 12 to 15, so the time
        // alone decides what a case shows.
        Payload p(22, 0);
        Put(p, 12, timeOfWeek, 4);
        return p;
    }
};

TEST_F(SensorTest, SensorCheck1ShowsSixteenValuesWithTheirDivisorsAndWidths)
{
    Payload p(31, 0);
    // The same six values go in twice because the divisor changes halfway: the first six are shown
    // divided by 100, the next six by 10. So -12345 must appear as -123.45 and then as -1234.5.
    // Both 16-bit limits are included to catch a lost sign.
    const int16_t signedValues[12] = {-1, 1, -12345, 32767, -32768, 250,
                                      -1, 1, -12345, 32767, -32768, 250};
    for (int k = 0; k < 12; k++)
        Put(p, 2 * k, uint16_t(signedValues[k]), 2);
    p[24] = 255;            // value13, unsigned
    Put(p, 25, 65535, 2);   // value14, unsigned, odd offset
    Put(p, 27, uint16_t(-1), 2);
    // 0x1234 is 4660, shown divided by 100 as 46.6.
    Put(p, 29, 0x1234, 2);
    Deliver(2, p);

    const double expected[16] = {-0.01, 0.01, -123.45, 327.67, -327.68, 2.5,
                                 -0.1,  0.1,  -1234.5, 3276.7, -3276.8, 25.0,
                                 25.5,  6553.5, -0.01, 46.6};
    // Stepping from SENSOR_VALUE_1 relies on the sixteen control ids being consecutive.
    for (int k = 0; k < 16; k++)
        EXPECT_DOUBLE_EQ(Real(SENSOR_VALUE_1 + k), expected[k]) << "SENSOR_VALUE_" << k + 1;
    EXPECT_EQ(UiTestShownText(SENSOR_PAGE, SENSOR_VALUE_13), "25.5");
    EXPECT_EQ(UiTestShownText(SENSOR_PAGE, SENSOR_VALUE_14), "6553.5");
    EXPECT_EQ(UiTestShownText(SENSOR_PAGE, SENSOR_VALUE_15), "-0.01");
    // The record keeps the raw counts; the divisors apply only to what the controls show.
    EXPECT_EQ(Sensor1Check.value14, 65535);
    EXPECT_EQ(Sensor1Check.value16, 0x1234);
}

TEST_F(SensorTest, SensorCheck2ShowsPositionValuesAndTime)
{
    Payload p(22, 0);
    Put(p, 0, uint32_t(-1234567890), 4);
    Put(p, 4, 1134567890u, 4);
    Put(p, 8, uint16_t(-250), 2);
    Put(p, 10, 1234, 2);
    Put(p, 12, 123456789u, 4);
    // 200 does not fit a signed byte, so it proves this field is unsigned; the next three bytes
    // are signed hundredths, -128 giving -1.28.
    p[16] = 200;
    p[17] = uint8_t(-128);
    p[18] = 127;
    p[19] = uint8_t(-1);
    Put(p, 20, uint16_t(-32768), 2);
    Deliver(3, p);

    EXPECT_DOUBLE_EQ(Real(SENSOR_GPS_COORD_1), -123.456789);
    EXPECT_DOUBLE_EQ(Real(SENSOR_GPS_COORD_2), 113.456789);
    EXPECT_EQ(UiTestShownText(SENSOR_PAGE, SENSOR_GPS_COORD_1), "-123.4567890");
    EXPECT_DOUBLE_EQ(Real(SENSOR_GPS_VALUE_1), -2.5);
    EXPECT_DOUBLE_EQ(Real(SENSOR_GPS_VALUE_2), 12.34);
    EXPECT_EQ(Int(SENSOR_GPS_TIME), 123456789);
    EXPECT_EQ(Int(SENSOR_GPS_VALUE_3), 200);
    EXPECT_DOUBLE_EQ(Real(SENSOR_GPS_VALUE_4), -1.28);
    EXPECT_DOUBLE_EQ(Real(SENSOR_GPS_VALUE_5), 1.27);
    EXPECT_DOUBLE_EQ(Real(SENSOR_GPS_VALUE_6), -0.01);
    EXPECT_DOUBLE_EQ(Real(SENSOR_GPS_VALUE_7), -3276.8);
    // 123456789 ms plus 8 hours is 152256789 ms: one full day, then 18 h, 17 min and 36 s.
    EXPECT_EQ(Int(SENSOR_GPS_DAY), 1);
    EXPECT_EQ(Int(SENSOR_GPS_HOUR), 18);
    EXPECT_EQ(Int(SENSOR_GPS_MINUTE), 17);
    EXPECT_EQ(Int(SENSOR_GPS_SECOND), 36);
}

TEST_F(SensorTest, TimeOfWeekSplitsEightHoursAhead)
{
    // The cases sit on both sides of each rollover: 57600000 ms is 16 hours, so adding 8 lands
    // exactly on day 1 at 00:00:00. The day is not wrapped at the end of the week, so the last
    // millisecond, 604799999, gives day 7.
    const struct {
        uint32_t timeOfWeek;
        int week, hour, minute, second;
    } cases[] = {
        {0, 0, 8, 0, 0},
        {57599999, 0, 23, 59, 59},
        {57600000, 1, 0, 0, 0},
        {123456789, 1, 18, 17, 36},
        {575999999, 6, 23, 59, 59},
        {576000000, 7, 0, 0, 0},
        {604799999, 7, 7, 59, 59},
        // the sum wraps in 32 bits: 4,294,967,295 + 28,800,000 -> 28,799,999
        {0xFFFFFFFFu, 0, 7, 59, 59},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.timeOfWeek);
        Deliver(3, Sensor2(c.timeOfWeek));
        EXPECT_EQ(Int(SENSOR_GPS_DAY), c.week);
        EXPECT_EQ(Int(SENSOR_GPS_HOUR), c.hour);
        EXPECT_EQ(Int(SENSOR_GPS_MINUTE), c.minute);
        EXPECT_EQ(Int(SENSOR_GPS_SECOND), c.second);
        EXPECT_EQ(Week, c.week);
        EXPECT_EQ(Hour, c.hour);
        EXPECT_EQ(Minute, c.minute);
        EXPECT_EQ(Second, c.second);
    }
}

TEST_F(SensorTest, ShortRepliesChangeNothingAndLongerOnesDecodeTheirRecord)
{
    Payload first1(31, 0);
    Put(first1, 0, 1000, 2);
    Put(first1, 29, 500, 2);
    Deliver(2, first1);
    Payload first2 = Sensor2(57600000);
    Put(first2, 0, 10000000, 4);
    first2[16] = 9;
    Deliver(3, first2);

    // One byte less than each record, 31 and 22 bytes, then nothing at all. The 0xEE filler
    // differs from the values delivered before, so even a partly decoded reply would show up
    // below.
    Deliver(2, Payload(30, 0xEE));
    Deliver(3, Payload(21, 0xEE));
    Deliver(2, Payload{});
    Deliver(3, Payload{});
    EXPECT_DOUBLE_EQ(Real(SENSOR_VALUE_1), 10.0);
    EXPECT_DOUBLE_EQ(Real(SENSOR_VALUE_16), 5.0);
    EXPECT_EQ(Sensor1Check.value1, 1000);
    EXPECT_DOUBLE_EQ(Real(SENSOR_GPS_COORD_1), 1.0);
    EXPECT_EQ(Int(SENSOR_GPS_VALUE_3), 9);
    EXPECT_EQ(Int(SENSOR_GPS_TIME), 57600000);
    EXPECT_EQ(Int(SENSOR_GPS_DAY), 1);
    EXPECT_EQ(Week, 1);
    EXPECT_EQ(Sensor2Check.coord1, 10000000);

    // Bytes 29 and 30 lie inside the record and are 0xFF, so value 16 reads -1 and shows -0.01;
    // the nine bytes after them are ignored.
    Payload longer1(40, 0xFF);
    Put(longer1, 0, 2000, 2);
    Deliver(2, longer1);
    EXPECT_DOUBLE_EQ(Real(SENSOR_VALUE_1), 20.0);
    EXPECT_DOUBLE_EQ(Real(SENSOR_VALUE_16), -0.01);
    Payload longer2 = Sensor2(0);
    longer2.resize(30, 0xFF);
    Deliver(3, longer2);
    EXPECT_EQ(Int(SENSOR_GPS_HOUR), 8);
    EXPECT_EQ(Int(SENSOR_GPS_VALUE_3), 0);
}

}  // namespace
