// Low-level file functions of the runtime, over POSIX descriptors.  Only
// regular files open, and opening never waits (ui/regular_file.h).
#include "ui/ui.h"

#include "ui/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int CVI_OpenFile(const char *path, int access, int action, int type, int *created)
{
    (void)type;  // no line-end translation on this platform
    if (created != nullptr)
        *created = 0;
    if (path == nullptr || path[0] == '\0')
        return -1;
    int flags = 0;
    switch (access) {
    case VAL_READ_WRITE: flags = O_RDWR; break;
    case VAL_READ_ONLY: flags = O_RDONLY; break;
    case VAL_WRITE_ONLY: flags = O_WRONLY; break;
    default: return -1;
    }
    if (access == VAL_READ_ONLY) {
        const int fd = OpenRegularFile(path, flags);  // never creates
        return fd < 0 ? -1 : fd;
    }
    if (action == VAL_TRUNCATE)
        flags |= O_TRUNC;
    else if (action == VAL_APPEND)
        flags |= O_APPEND;
    else if (action != VAL_OPEN_AS_IS)
        return -1;
    // Creating exclusively first tells a new file from one that was there.
    int fd = OpenRegularFile(path, flags | O_CREAT | O_EXCL);
    if (fd >= 0) {
        if (created != nullptr)
            *created = 1;
        return fd;
    }
    if (fd == REGULAR_FILE_NOT_OPENED && errno == EEXIST)
        fd = OpenRegularFile(path, flags);
    // Gone again in between, or a link to nothing: create it, but without
    // claiming it, so that nobody removes what may be another's file.
    if (fd == REGULAR_FILE_NOT_OPENED && errno == ENOENT)
        fd = OpenRegularFile(path, flags | O_CREAT);
    return fd < 0 ? -1 : fd;
}

int CVI_ReadFile(int file, char *buffer, unsigned count)
{
    if (file < 0 || (buffer == nullptr && count > 0))
        return -1;
    unsigned done = 0;
    while (done < count) {
        ssize_t n = read(file, buffer + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;  // end of file
        done += static_cast<unsigned>(n);
    }
    return static_cast<int>(done);
}

int CVI_WriteFile(int file, const char *buffer, unsigned count)
{
    if (file < 0 || (buffer == nullptr && count > 0))
        return -1;
    unsigned done = 0;
    while (done < count) {
        ssize_t n = write(file, buffer + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        done += static_cast<unsigned>(n);
    }
    return static_cast<int>(done);
}

int CVI_CloseFile(int file)
{
    if (file < 0)
        return -1;
    return close(file) == 0 ? 0 : -1;
}
