// Opening a file that must be a regular file, without waiting on it.  A
// FIFO, a device or a socket could otherwise keep open(2) or a later read
// waiting for something at its other end, and with it the whole window.
// Used by the runtime's file functions (fileio.cpp) and the resource-file
// reader (resource.cpp); no Qt.
#pragma once

enum RegularFileResult {
    REGULAR_FILE_NOT_OPENED = -1,  // open(2) failed; errno tells why
    REGULAR_FILE_NOT_REGULAR = -2, // something is there, but no regular file
};

// open(2) of `path` with `flags` (and `mode` for O_CREAT), always adding
// O_NONBLOCK, O_NOCTTY and O_CLOEXEC, and retrying after EINTR.  What opened
// is kept only when it is a regular file; then the descriptor (0 or more) is
// returned in blocking mode again.  Otherwise returns
// REGULAR_FILE_NOT_OPENED (errno set) or REGULAR_FILE_NOT_REGULAR, with
// nothing left open.  A FIFO without a reader refuses a write-only open
// (ENXIO) and one with O_RDWR or O_RDONLY opens and is refused here: either
// way nothing waits.
int OpenRegularFile(const char *path, int flags, unsigned mode = 0644);
