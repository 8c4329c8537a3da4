// Opening regular files without waiting; see regular_file.h.
#include "ui/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const char *path, int flags, unsigned mode)
{
    int fd;
    do {
        fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode_t(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return REGULAR_FILE_NOT_OPENED;
    struct stat status;
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return REGULAR_FILE_NOT_OPENED;
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        return REGULAR_FILE_NOT_REGULAR;
    }
    // O_NONBLOCK means nothing for a regular file; it goes so that the
    // descriptor behaves as an ordinary one in every later call.
    const int current = fcntl(fd, F_GETFL);
    if (current >= 0)
        fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    return fd;
}
