// Low-level file functions of the runtime, over POSIX descriptors.
#include "ui/ui.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int CVI_OpenFile(const char *path, int access, int action, int type)
{
    (void)type;  // no line-end translation on this platform
    if (path == nullptr || path[0] == '\0')
        return -1;
    int flags = 0;
    switch (access) {
    case VAL_READ_WRITE: flags = O_RDWR; break;
    case VAL_READ_ONLY: flags = O_RDONLY; break;
    case VAL_WRITE_ONLY: flags = O_WRONLY; break;
    default: return -1;
    }
    if (access != VAL_READ_ONLY) {
        flags |= O_CREAT;
        if (action == VAL_TRUNCATE)
            flags |= O_TRUNC;
        else if (action == VAL_APPEND)
            flags |= O_APPEND;
        else if (action != VAL_OPEN_AS_IS)
            return -1;
    }
    flags |= O_CLOEXEC;
    int fd;
    do {
        fd = open(path, flags, 0644);
    } while (fd < 0 && errno == EINTR);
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
