#include "link/frame.h"

#include <cstring>

#include "link/byteorder.h"
#include "link/device.h"
#include "link/state.h"

uint16_t Verify(const uint8_t *data, uint16_t count)
{
    uint16_t sum = 0;
    for (uint16_t i = 0; i < count; i++)
        sum = static_cast<uint16_t>(sum + data[i]);
    return sum;
}

int FrameData(uint16_t command, const uint8_t *payload, uint16_t length)
{
    if (!Com.connected || handle == nullptr)
        return 0;
    // The system's longest payload is 38 bytes.  A longer one cannot fit in
    // a single report; cutting it would send a frame whose length field
    // lies, so it is refused before anything is built.
    if (length > FRAME_MAX_PAYLOAD || (payload == nullptr && length > 0))
        return 0;

    uint8_t *report = Com.txReport;
    report[0] = 0;
    report[1] = FRAME_SYNC_1;
    report[2] = FRAME_SYNC_2;
    PutU16(report + 3, command);
    PutU16(report + 5, length);
    if (length > 0)
        std::memcpy(report + 7, payload, length);
    PutU16(report + 7 + length, Verify(report + 7, length));
    report[9 + length] = FRAME_END;
    // The transmit area still holds the previous report: clear the rest so
    // none of it goes out as padding.
    std::memset(report + 10 + length, 0,
                FRAME_OUTPUT_REPORT_SIZE - (10 + length));

    FrameWriteFailed = DeviceWrite(handle, report, FRAME_OUTPUT_REPORT_SIZE) ? 0 : 1;
    if (FrameWriteFailed == 0 && LinkListeners.frameSent != nullptr)
        LinkListeners.frameSent(command, payload, length);
    return 1;
}

int AcceptFrame(int bytesRead)
{
    if (bytesRead <= 0)
        return 0;
    // A read cannot deliver more than the receive area holds; a larger count
    // must not let a length field reach past it.
    const long available = bytesRead < static_cast<int>(sizeof Com.rxReport)
                               ? bytesRead
                               : static_cast<long>(sizeof Com.rxReport);
    const uint8_t *report = Com.rxReport;

    if (available < 2 || report[0] != FRAME_SYNC_1 || report[1] != FRAME_SYNC_2)
        return 0;
    if (available < 6)
        return 0;
    Com.rxCommand = GetU16(report + 2);
    Com.rxLength = GetU16(report + 4);

    // Widened before adding, so a length field near 65535 cannot wrap.
    const long n = Com.rxLength;
    if (n + FRAME_OVERHEAD > available)
        return 0;
    Com.rxChecksum = GetU16(report + 6 + n);
    if (report[8 + n] != FRAME_END)
        return 0;
    if (Verify(report + 6, Com.rxLength) != Com.rxChecksum)
        return 0;
    return 1;
}
