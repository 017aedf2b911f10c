#include "stagedfile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velmora {

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::fail(int err)
{
    m_error = err;
    return false;
}

QString StagedFile::errorString() const
{
    return QString::fromLocal8Bit(std::strerror(m_error));
}

bool StagedFile::open(const QString &folder)
{
    discard();
    m_error = 0;
    std::random_device seed;
    std::mt19937 random(seed());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = QStringLiteral("/.velmora-");
        for (int i = 0; i < 8; ++i)
            name += QLatin1Char(letters[random() % (sizeof(letters) - 1)]);
        const QString path = folder + name + QStringLiteral(".part");
        // 0666 as any new file: the user's umask decides, as it does for a file saved directly.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_path = path;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool StagedFile::commit(const QString &target, bool replace)
{
    if (m_fd < 0)
        return fail(EBADF);
    const QByteArray to = QFile::encodeName(target);
    struct stat existing;
    if (replace && ::stat(to.constData(), &existing) == 0)
        ::fchmod(m_fd, existing.st_mode & 07777);
    // Data the kernel still holds would be lost with a crash right after the rename.
    if (!m_synced) {
        if (::fsync(m_fd) != 0 && errno != EINVAL)
            return fail(errno);
        m_synced = true;
    }
    const QByteArray from = QFile::encodeName(m_path);
    // A link fails when the name is taken, even by a file made a moment ago.
    const int done = replace ? ::rename(from.constData(), to.constData()) : ::link(from.constData(), to.constData());
    if (done != 0) {
        if (errno == EXDEV)
            return copyTo(target, replace);
        return fail(errno);
    }
    if (!replace)
        ::unlink(from.constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    return true;
}

bool StagedFile::copyTo(const QString &target, bool replace)
{
    StagedFile copy;
    if (!copy.open(QFileInfo(target).absolutePath()))
        return fail(copy.error());
    const int in = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(errno);
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(in);
            return fail(err);
        }
        if (n == 0)
            break;
        if (!writeAll(copy.handle(), buffer.data(), size_t(n))) {
            const int err = errno;
            ::close(in);
            return fail(err);
        }
    }
    ::close(in);
    if (!copy.commit(target, replace))
        return fail(copy.error());
    discard();
    return true;
}

bool StagedFile::writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

void StagedFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_synced = false;
    if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
}

} // namespace velmora
