// The sensor check; see sensor.h.
// Not built yet: the handlers decode nothing.
#include "calib/sensor.h"

Sensor1Record Sensor1Check;
Sensor2Record Sensor2Check;
uint8_t Week, Hour, Minute, Second;

void Sensor1Frame(void)
{
}

void Sensor2Frame(void)
{
}
