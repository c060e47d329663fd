// Opening the files of a show folder, which may hold anything: a copied
// stick or a shared folder can bring a FIFO or a device under a show's name.
#include "fil.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE *openfile(const char *path, int *found) {
    if (found) *found = 0;
    // Opening a FIFO for reading waits for a writer unless O_NONBLOCK is
    // set, and a device may answer reads forever, so what path names is
    // looked at on the descriptor before anything is read.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (found) *found = 1;
    struct stat st;
    int flags;
    FILE *f = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (flags = fcntl(fd, F_GETFL)) != -1 &&
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

FILE *newfile(const char *path) {
    if (unlink(path) != 0 && errno != ENOENT) return nullptr;
    // Exclusive, so that nothing put in the name's place after the unlink
    // is opened instead.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE *f = fdopen(fd, "wb");
    if (!f) close(fd);
    return f;
}
