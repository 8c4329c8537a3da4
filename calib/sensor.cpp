// The sensor check; see sensor.h.  Each reply is decoded whole, then shown
// in the order of its record; a reply shorter than its record is dropped.
#include "calib/sensor.h"

#include "app/panelset.h"
#include "link/byteorder.h"
#include "link/frame.h"
#include "ui/panels.h"
#include "ui/ui.h"


namespace {

Sensor1Record DecodeSensor1(const uint8_t *p)
{
    Sensor1Record r;
    r.value1 = GetS16(p + 0);
    r.value2 = GetS16(p + 2);
    r.value3 = GetS16(p + 4);
    r.value4 = GetS16(p + 6);
    r.value5 = GetS16(p + 8);
    r.value6 = GetS16(p + 10);
    r.value7 = GetS16(p + 12);
    r.value8 = GetS16(p + 14);
    r.value9 = GetS16(p + 16);
    r.value10 = GetS16(p + 18);
    r.value11 = GetS16(p + 20);
    r.value12 = GetS16(p + 22);
    r.value13 = p[24];
    r.value14 = GetU16(p + 25);
    r.value15 = GetS16(p + 27);
    r.value16 = GetS16(p + 29);
    return r;
}

Sensor2Record DecodeSensor2(const uint8_t *p)
{
    Sensor2Record r;
    r.coord1 = int32_t(GetU32(p + 0));
    r.coord2 = int32_t(GetU32(p + 4));
    r.gpsValue1 = GetS16(p + 8);
    r.gpsValue2 = GetS16(p + 10);
    r.timeOfWeek = GetU32(p + 12);
    r.gpsValue3 = p[16];
    r.gpsValue4 = int8_t(p[17]);
    r.gpsValue5 = int8_t(p[18]);
    r.gpsValue6 = int8_t(p[19]);
    r.gpsValue7 = GetS16(p + 20);
    return r;
}

}  // namespace

void SplitTimeOfWeek(uint32_t timeOfWeek)
{
    // The shown day and time are 8 hours ahead of GPS time; the sum wraps
    // as the controller's own 32-bit arithmetic would.
    const uint32_t s = uint32_t(timeOfWeek + 28800000u) / 1000u;
    Week = uint8_t(s / 86400u);
    Hour = uint8_t(s / 3600u % 24u);
    Minute = uint8_t(s / 60u % 60u);
    Second = uint8_t(s % 60u);
}

namespace {

// Which records have been shown since the link last went down.
bool sensor1Live = false;
bool sensor2Live = false;

// The two records' displays on SENSOR_PAGE, in record order.
void DimSensor1(int dimmed)
{
    for (int control = SENSOR_VALUE_1; control <= SENSOR_VALUE_16; control++)
        SetCtrlAttribute(SENSOR_PAGE, control, ATTR_DIMMED, dimmed);
}

void DimSensor2(int dimmed)
{
    for (int control = SENSOR_GPS_COORD_1; control <= SENSOR_GPS_SECOND; control++)
        SetCtrlAttribute(SENSOR_PAGE, control, ATTR_DIMMED, dimmed);
}

}  // namespace

void ShowSensorNotLive(void)
{
    DimSensor1(1);
    DimSensor2(1);
    sensor1Live = false;
    sensor2Live = false;
}

void Sensor1Frame(void)
{
    if (Com.rxLength < SENSOR1_LENGTH)
        return;
    if (!sensor1Live) {
        DimSensor1(0);
        sensor1Live = true;
    }
    Sensor1Check = DecodeSensor1(Com.rxReport + 6);
    const Sensor1Record &r = Sensor1Check;
    const struct {
        int control;
        double value;
    } shown[] = {
        {SENSOR_VALUE_1, r.value1 / 100.0},   {SENSOR_VALUE_2, r.value2 / 100.0},
        {SENSOR_VALUE_3, r.value3 / 100.0},   {SENSOR_VALUE_4, r.value4 / 100.0},
        {SENSOR_VALUE_5, r.value5 / 100.0},   {SENSOR_VALUE_6, r.value6 / 100.0},
        {SENSOR_VALUE_7, r.value7 / 10.0},    {SENSOR_VALUE_8, r.value8 / 10.0},
        {SENSOR_VALUE_9, r.value9 / 10.0},    {SENSOR_VALUE_10, r.value10 / 10.0},
        {SENSOR_VALUE_11, r.value11 / 10.0},  {SENSOR_VALUE_12, r.value12 / 10.0},
        {SENSOR_VALUE_13, r.value13 / 10.0},  {SENSOR_VALUE_14, r.value14 / 10.0},
        {SENSOR_VALUE_15, r.value15 / 100.0}, {SENSOR_VALUE_16, r.value16 / 100.0},
    };
    for (const auto &value : shown)
        SetCtrlVal(SENSOR_PAGE, value.control, value.value);
}

void Sensor2Frame(void)
{
    if (Com.rxLength < SENSOR2_LENGTH)
        return;
    if (!sensor2Live) {
        DimSensor2(0);
        sensor2Live = true;
    }
    Sensor2Check = DecodeSensor2(Com.rxReport + 6);
    const Sensor2Record &r = Sensor2Check;
    SplitTimeOfWeek(r.timeOfWeek);
    const int page = SENSOR_PAGE;
    SetCtrlVal(page, SENSOR_GPS_COORD_1, r.coord1 / 10000000.0);
    SetCtrlVal(page, SENSOR_GPS_COORD_2, r.coord2 / 10000000.0);
    SetCtrlVal(page, SENSOR_GPS_VALUE_1, r.gpsValue1 / 100.0);
    SetCtrlVal(page, SENSOR_GPS_VALUE_2, r.gpsValue2 / 100.0);
    // A time of week is below 604,800,000 ms and fits the integer display.
    SetCtrlVal(page, SENSOR_GPS_TIME, int(r.timeOfWeek));
    SetCtrlVal(page, SENSOR_GPS_VALUE_3, int(r.gpsValue3));
    SetCtrlVal(page, SENSOR_GPS_VALUE_4, r.gpsValue4 / 100.0);
    SetCtrlVal(page, SENSOR_GPS_VALUE_5, r.gpsValue5 / 100.0);
    SetCtrlVal(page, SENSOR_GPS_VALUE_6, r.gpsValue6 / 100.0);
    SetCtrlVal(page, SENSOR_GPS_VALUE_7, r.gpsValue7 / 10.0);
    SetCtrlVal(page, SENSOR_GPS_DAY, int(Week));
    SetCtrlVal(page, SENSOR_GPS_HOUR, int(Hour));
    SetCtrlVal(page, SENSOR_GPS_MINUTE, int(Minute));
    SetCtrlVal(page, SENSOR_GPS_SECOND, int(Second));
}
