/*
 * Gives Windows and POSIX descriptor calls one common form, with two versions of most functions
 * and a shared loop for complete writes. A descriptor comes from openRegular() or createNew(),
 * goes through the other functions and must be handed to close() by the caller, since nothing here
 * keeps track of it. Failures are told by the return value and errno, so errno has to be read
 * before another call overwrites it.
 */
#include "sysfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

namespace velmora::sysfile {

#ifdef Q_OS_WIN

int openRegular(const QString &path, qint64 *size)
{
    int fd = -1;
    const errno_t err = _wsopen_s(&fd, reinterpret_cast<const wchar_t *>(path.utf16()),
                                  _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, 0);
    if (err != 0) {
        errno = err;
        return -1;
    }
    struct _stat64 status = {};
    const bool known = _fstat64(fd, &status) == 0;
    if (!known || !(status.st_mode & _S_IFREG)) {
        // The reason is taken before _close(), which may set errno itself.
        const int why = !known ? errno : (status.st_mode & _S_IFDIR) ? EISDIR : EINVAL;
        _close(fd);
        errno = why;
        return -1;
    }
    *size = qint64(status.st_size);
    return fd;
}

int createNew(const QString &path)
{
    int fd = -1;
    const errno_t err =
        _wsopen_s(&fd, reinterpret_cast<const wchar_t *>(path.utf16()),
                  _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (err != 0) {
        errno = err;
        return -1;
    }
    return fd;
}

void close(int fd)
{
    _close(fd);
}

qint64 read(int fd, char *buffer, qint64 size)
{
    // _read() takes an unsigned count and returns an int, so one call asks for at most 1 << 30
    // bytes; a larger request comes back short and the caller has to read again.
    return _read(fd, buffer, unsigned(qMin<qint64>(size, 1 << 30)));
}

qint64 readAt(int fd, char *buffer, qint64 size, qint64 offset)
{
    // The position is remembered and put back after the read, so two threads must not use the same
    // descriptor during this call.
    const qint64 at = _lseeki64(fd, 0, SEEK_CUR);
    if (at < 0 || _lseeki64(fd, offset, SEEK_SET) < 0)
        return -1;
    const qint64 n = read(fd, buffer, size);
    // Seeking back could replace the errno of a failed read.
    const int err = errno;
    _lseeki64(fd, at, SEEK_SET);
    errno = err;
    return n;
}

qint64 writeSome(int fd, const char *data, size_t size)
{
    return _write(fd, data, unsigned(qMin<size_t>(size, 1 << 30)));
}

qint64 seek(int fd, qint64 offset, int whence)
{
    return _lseeki64(fd, offset, whence);
}

bool truncate(int fd)
{
    // Cutting the file does not move the position; without the seek the next write would start at
    // the old offset and leave a gap of zeros before it.
    return _chsize_s(fd, 0) == 0 && _lseeki64(fd, 0, SEEK_SET) == 0;
}

bool sync(int fd)
{
    return _commit(fd) == 0;
}

#else

int openRegular(const QString &path, qint64 *size)
{
    // O_NONBLOCK matters for the open itself, which would otherwise wait for a writer on a FIFO;
    // once the file is known to be regular the flag is taken off again.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    const bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        const int why = !known ? errno : S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = why;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *size = qint64(status.st_size);
    return fd;
}

int createNew(const QString &path)
{
    // 0666 as any new file: the user's umask decides, as it does for a file saved directly.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

void close(int fd)
{
    ::close(fd);
}

qint64 read(int fd, char *buffer, qint64 size)
{
    ssize_t n;
    // A signal that arrives before any byte was read is no failure, so the call is repeated.
    do
        n = ::read(fd, buffer, size_t(size));
    while (n < 0 && errno == EINTR);
    return n;
}

qint64 readAt(int fd, char *buffer, qint64 size, qint64 offset)
{
    ssize_t n;
    do
        n = ::pread(fd, buffer, size_t(size), off_t(offset));
    while (n < 0 && errno == EINTR);
    return n;
}

qint64 writeSome(int fd, const char *data, size_t size)
{
    ssize_t n;
    do
        n = ::write(fd, data, size);
    while (n < 0 && errno == EINTR);
    return n;
}

qint64 seek(int fd, qint64 offset, int whence)
{
    return ::lseek(fd, off_t(offset), whence);
}

bool truncate(int fd)
{
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
}

bool sync(int fd)
{
    // Some file systems cannot sync, and say so with EINVAL: nothing more can be done there.
    return ::fsync(fd) == 0 || errno == EINVAL;
}

#endif

bool writeAll(int fd, const char *data, size_t size)
{
    // A write may take only part of the data: with 10 bytes and a first result of 4, data moves on
    // by 4 and 6 remain. A size of 0 succeeds without a call.
    while (size > 0) {
        const qint64 n = writeSome(fd, data, size);
        if (n <= 0) {
            // A write of nothing sets no errno and could repeat forever, so it ends the loop as a
            // full disk.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

QString errorString(int errnum)
{
    return QString::fromLocal8Bit(std::strerror(errnum));
}

} // namespace velmora::sysfile
