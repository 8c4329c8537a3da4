// The sensor check; see sensor.h.  Each reply is decoded whole, then shown
// in the order of its record; a reply shorter than its record is dropped.
#include "calib/sensor.h"

#include "app/panelset.h"
#include "link/frame.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <iterator>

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

// The display of each field of SENSOR1_FIELDS and SENSOR2_FIELDS, in the
// order of the rows.
const int SENSOR1_DISPLAYS[] = {
    SENSOR_VALUE_1,  SENSOR_VALUE_2,  SENSOR_VALUE_3,  SENSOR_VALUE_4,
    SENSOR_VALUE_5,  SENSOR_VALUE_6,  SENSOR_VALUE_7,  SENSOR_VALUE_8,
    SENSOR_VALUE_9,  SENSOR_VALUE_10, SENSOR_VALUE_11, SENSOR_VALUE_12,
    SENSOR_VALUE_13, SENSOR_VALUE_14, SENSOR_VALUE_15, SENSOR_VALUE_16,
};
const int SENSOR2_DISPLAYS[] = {
    SENSOR_GPS_COORD_1, SENSOR_GPS_COORD_2, SENSOR_GPS_VALUE_1, SENSOR_GPS_VALUE_2,
    SENSOR_GPS_TIME,    SENSOR_GPS_VALUE_3, SENSOR_GPS_VALUE_4, SENSOR_GPS_VALUE_5,
    SENSOR_GPS_VALUE_6, SENSOR_GPS_VALUE_7,
};
static_assert(std::size(SENSOR1_DISPLAYS) == std::size(SENSOR1_FIELDS));
static_assert(std::size(SENSOR2_DISPLAYS) == std::size(SENSOR2_FIELDS));

// Shows each field of `record` in its display, in the order of the rows:
// scaled by its row, a whole number where the row has no decimals.
void ShowFields(std::span<const FieldRow> fields, const int *displays, const void *record)
{
    for (size_t k = 0; k < fields.size(); k++) {
        const FieldRow &field = fields[k];
        const long long value = RecordFieldOf(field, record);
        if (field.decimals > 0)
            SetCtrlVal(SENSOR_PAGE, displays[k], ShownFieldValue(field, value));
        else
            SetCtrlVal(SENSOR_PAGE, displays[k], int(value));
    }
}

}  // namespace

void ShowSensorNotLive(void)
{
    DimSensor1(1);
    DimSensor2(1);
    sensor1Live = false;
    sensor2Live = false;
}

int Sensor1Frame(void)
{
    if (Com.rxLength < SENSOR1_LENGTH)
        return 1;
    if (!sensor1Live) {
        DimSensor1(0);
        sensor1Live = true;
    }
    DecodeFields(SENSOR1_FIELDS, Com.rxReport + 6, &Sensor1Check);
    ShowFields(SENSOR1_FIELDS, SENSOR1_DISPLAYS, &Sensor1Check);
    return 1;
}

int Sensor2Frame(void)
{
    if (Com.rxLength < SENSOR2_LENGTH)
        return 1;
    if (!sensor2Live) {
        DimSensor2(0);
        sensor2Live = true;
    }
    DecodeFields(SENSOR2_FIELDS, Com.rxReport + 6, &Sensor2Check);
    SplitTimeOfWeek(Sensor2Check.timeOfWeek);
    ShowFields(SENSOR2_FIELDS, SENSOR2_DISPLAYS, &Sensor2Check);
    const int page = SENSOR_PAGE;
    SetCtrlVal(page, SENSOR_GPS_DAY, int(Week));
    SetCtrlVal(page, SENSOR_GPS_HOUR, int(Hour));
    SetCtrlVal(page, SENSOR_GPS_MINUTE, int(Minute));
    SetCtrlVal(page, SENSOR_GPS_SECOND, int(Second));
    return 1;
}
