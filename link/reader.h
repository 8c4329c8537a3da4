// The reader: one thread per open controller that takes every input report
// as it arrives, stamps it with its arrival on PlotClock and keeps it in a
// buffer until the receive tick takes it, so that nothing is lost while the
// window's thread is busy or a message stands open.  The buffer is one
// single-producer single-consumer ring, allocated when the reader starts:
// the reader puts, the window's thread takes, neither waits for the other.
// The reader uses only std::thread, std::mutex and std::atomic and calls
// nothing but hidapi (through device.h) and PlotClock.
#pragma once

#include <cstddef>
#include <cstdint>

#include <hidapi/hidapi.h>

enum {
    READER_CAPACITY = 65536,       // reports the buffer holds: over a minute
                                   // at 1000 frames a second
    READER_READ_TIMEOUT_MS = 10,   // each read waits at most this long, so a
                                   // stop takes effect within it and a write
                                   // waits for the lock no longer
    READER_REPORT_SIZE = 65,       // bytes asked for per read
};

// Turns the reader on (1) or off (0) for the connections opened from then
// on.  The two programs turn it on before ProgramMain; without it a
// connection starts no reader and the receive tick reads the device itself.
void LinkUseReader(int on);

// 1 when connections start a reader (LinkUseReader(1)), else 0.
int LinkReaderWanted(void);

// Starts the reader on `device` with an empty buffer.  Returns 1, or 0 when
// a reader already runs or its thread or buffer cannot be had (the receive
// tick then reads the device itself).
int StartReader(hid_device *device);

// Stops the reader and waits for its thread to end (at most one read
// time-out), then drops what it buffered.  Afterwards no read of it is
// under way, so the device may be closed.  Nothing when none runs.
void StopReader(void);

// 1 from StartReader's success until StopReader, also after its read
// failed.
int ReaderRunning(void);

// Takes the oldest buffered report, for the window's thread.
//   into        receives the report; `length` bytes room
//   arrivalMs   receives its arrival on PlotClock
//   reason      DEVICE_REASON_SIZE bytes for the reason of a failed read
//               (may be nullptr)
// Returns as a read does: the report's size, 0 when nothing is buffered,
// -1 once the reader's read failed and every report before the failure has
// been taken (then `reason` holds hidapi's text and *arrivalMs the time of
// the failure).  Bad arguments return 0 and take nothing.
int ReaderTake(uint8_t *into, size_t length, int64_t *arrivalMs, char *reason);

// 1 while nothing is buffered.
int ReaderBufferEmpty(void);

// Reports dropped because the buffer was full, since the reader started.
uint64_t ReaderDropped(void);

// Stops the reader and the reconnect watch at program end and waits for
// them; closes nothing (the device is released when the program ends).
void LinkEndThreads(void);
