// The link's state; see state.h.
#include "link/state.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

// Defines the link's shared global records and the two replaceable clock pointers. PlotClock
// measures elapsed time, WallClock gives the time of day, and WallClockAt converts from the first
// to the second. ResetLinkRecords restores the records but leaves both clocks as set.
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

static int64_t SystemClockMs(void)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t (*WallClock)(void) = SystemClockMs;

int64_t WallClockAt(int64_t plotMs)
{
    // With WallClock at 100000, PlotClock at 5000 and plotMs 4800, 200 ms have passed, giving
    // 99800.
    return WallClock() - (PlotClock() - plotMs);
}

void FormatLocalClock(int64_t wallMs, char *text, unsigned size)
{
    if (text == nullptr || size == 0)
        return;
    // Whole seconds, rounded down also before 1970.
    const std::time_t seconds = std::time_t(wallMs >= 0 ? wallMs / 1000 : (wallMs - 999) / 1000);
    std::tm local{};
    // strftime returns 0 when the text and its terminator do not fit, so a size below 9 gives
    // cut-off dashes.
    if (localtime_r(&seconds, &local) == nullptr ||
        std::strftime(text, size, "%H:%M:%S", &local) == 0)
        std::snprintf(text, size, "%s", "--:--:--");
}
int64_t RxArrivalMs;
LinkReconnectRecord Reconnect;

void ResetLinkRecords(void)
{
    Com = LinkRecord{};
    std::memset(TxBuffer, 0, sizeof TxBuffer);
    FrameWriteFailed = 0;
    // Only forgets the pointer; an open device must be closed beforehand.
    handle = nullptr;
    CalibFlag = 0;
    CalibHeld = 0;
    sensorCheckEnable = 0;
    Scheduler = SchedulerRecord{};
    LinkStats = LinkStatsRecord{};
    RxArrivalMs = 0;
    Reconnect = LinkReconnectRecord{};
}
