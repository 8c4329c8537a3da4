// The link's state; see state.h.
#include "link/state.h"

#include <chrono>
#include <cstring>

LinkRecord Com;
uint8_t TxBuffer[256];
uint8_t FrameWriteFailed;
hid_device *handle;
uint8_t CalibFlag;
uint8_t CalibHeld;
uint8_t sensorCheckEnable;
SchedulerRecord Scheduler;
LinkStatsRecord LinkStats;

static int64_t SteadyClockMs(void)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t (*PlotClock)(void) = SteadyClockMs;
int64_t (*&LinkStatsClock)(void) = PlotClock;
int64_t RxArrivalMs;
LinkReconnectRecord Reconnect;

void ResetLinkRecords(void)
{
    Com = LinkRecord{};
    std::memset(TxBuffer, 0, sizeof TxBuffer);
    FrameWriteFailed = 0;
    handle = nullptr;
    CalibFlag = 0;
    CalibHeld = 0;
    sensorCheckEnable = 0;
    Scheduler = SchedulerRecord{};
    LinkStats = LinkStatsRecord{};
    RxArrivalMs = 0;
    Reconnect = LinkReconnectRecord{};
}
