// The flight monitor; see realtime.h.
// Not built yet: the handler decodes nothing.
#include "monitor/realtime.h"

RealTimeRecord RealTimeData;

void RealTimeFrame(void)
{
}
