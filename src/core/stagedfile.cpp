#include "stagedfile.h"

#include "sysfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <random>
#include <sys/stat.h>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace velmora {

namespace {

const QLatin1String prefix(".velmora-");
const QLatin1String suffix(".part");
constexpr int randomLetters = 8;
// A temporary file is taken for a crashed run's only when it has not been written to for this
// long: its maker may not hold its lock yet in the moment after creating it.
constexpr qint64 leftoverAgeSeconds = 60;

#ifdef Q_OS_WIN

int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    default:
        return EIO;
    }
}

// Windows cannot rename a file this process holds open: the caller closes it first.
bool move(const QString &from, const QString &to, bool replace)
{
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()), flags))
        return true;
    errno = errnoOf(GetLastError());
    return false;
}

// A file another process still writes cannot be removed: it holds the file open.
void removeIfUnused(const QString &path)
{
    QFile::remove(path);
}

#else

// Held for as long as the file is staged: a process that crashed holds no lock any more.
bool lock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void removeIfUnused(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && lock(fd))
        ::unlink(name.constData());
    ::close(fd);
}

// A file without a name in folder, where the file system allows it: then a crash leaves
// nothing behind. -1 with errno set to ENOTSUP where it does not.
int openUnnamed(const QString &folder)
{
#ifdef O_TMPFILE
    // Naming it later goes through /proc.
    if (::access("/proc/self/fd", X_OK) != 0) {
        errno = ENOTSUP;
        return -1;
    }
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        errno = ENOTSUP;
    return fd;
#else
    Q_UNUSED(folder);
    errno = ENOTSUP;
    return -1;
#endif
}

// Gives the unnamed file fd the name to; fails with EEXIST when to is taken.
bool linkUnnamed(int fd, const QString &to)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(to).constData(), AT_SYMLINK_FOLLOW) == 0;
}

#endif

} // namespace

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
    return sysfile::errorString(m_error);
}

QString StagedFile::temporaryName()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    QString name = prefix;
    for (int i = 0; i < randomLetters; ++i)
        name += QLatin1Char(letters[random() % (sizeof(letters) - 1)]);
    return name + suffix;
}

bool StagedFile::isTemporaryName(const QString &name)
{
    if (name.size() != prefix.size() + randomLetters + suffix.size() || !name.startsWith(prefix) ||
        !name.endsWith(suffix))
        return false;
    for (int i = prefix.size(); i < prefix.size() + randomLetters; ++i) {
        const QChar c = name.at(i);
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    }
    return true;
}

void StagedFile::removeLeftovers(const QString &folder)
{
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-leftoverAgeSeconds);
    const QFileInfoList found =
        QDir(folder).entryInfoList({prefix + QLatin1String("*") + suffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &info : found) {
        if (isTemporaryName(info.fileName()) && !info.isSymLink() && info.lastModified().toUTC() < old)
            removeIfUnused(info.filePath());
    }
}

bool StagedFile::open(const QString &folder)
{
    discard();
    m_error = 0;
    removeLeftovers(folder);
#ifndef Q_OS_WIN
    const int unnamed = openUnnamed(folder);
    if (unnamed >= 0) {
        lock(unnamed);
        m_fd = unnamed;
        return true;
    }
    if (errno != ENOTSUP)
        return fail(errno);
#endif
    return nameIn(folder);
}

bool StagedFile::nameIn(const QString &folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = folder + QLatin1Char('/') + temporaryName();
#ifndef Q_OS_WIN
        if (m_fd >= 0) {
            if (linkUnnamed(m_fd, path)) {
                m_path = path;
                return true;
            }
            if (errno != EEXIST)
                return fail(errno);
            continue;
        }
#endif
        const int fd = sysfile::createNew(path);
        if (fd >= 0) {
#ifndef Q_OS_WIN
            lock(fd);
#endif
            m_fd = fd;
            m_path = path;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

bool StagedFile::write(const char *data, size_t size)
{
    if (m_fd < 0)
        return fail(EBADF);
    if (!sysfile::writeAll(m_fd, data, size))
        return fail(errno);
    m_synced = false;
    return true;
}

bool StagedFile::rewind()
{
    if (m_fd < 0)
        return fail(EBADF);
    if (!sysfile::truncate(m_fd))
        return fail(errno);
    m_synced = false;
    return true;
}

QByteArray StagedFile::head(qint64 max) const
{
    QByteArray bytes;
    if (m_fd < 0 || max <= 0)
        return bytes;
    constexpr qint64 piece = 1 << 20;
    while (bytes.size() < max) {
        const qsizetype at = bytes.size();
        const qint64 want = qMin(piece, max - at);
        bytes.resize(at + want);
        const qint64 n = sysfile::readAt(m_fd, bytes.data() + at, want, at);
        bytes.resize(at + qMax<qint64>(n, 0));
        if (n <= 0)
            break;
    }
    return bytes;
}

bool StagedFile::sync()
{
    // Data the kernel still holds would be lost with a crash right after the rename.
    if (!m_synced) {
        if (!sysfile::sync(m_fd))
            return fail(errno);
        m_synced = true;
    }
    return true;
}

bool StagedFile::commit(const QString &target, bool replace)
{
#ifdef Q_OS_WIN
    // A commit that failed after closing the file may be tried again under its name.
    if (m_fd < 0 && (m_path.isEmpty() || !m_synced))
        return fail(EBADF);
    if (m_fd >= 0 && !sync())
        return false;
    if (m_fd >= 0) {
        sysfile::close(m_fd);
        m_fd = -1;
    }
    if (!move(m_path, target, replace)) {
        if (errno == EXDEV)
            return copyTo(target, replace);
        return fail(errno);
    }
    m_path.clear();
    return true;
#else
    if (m_fd < 0)
        return fail(EBADF);
    const QByteArray to = QFile::encodeName(target);
    struct stat existing;
    if (replace && ::stat(to.constData(), &existing) == 0)
        ::fchmod(m_fd, existing.st_mode & 07777);
    if (!sync())
        return false;
    int done = -1;
    if (!replace) {
        // A link fails when the name is taken, even by a file made a moment ago.
        if (m_path.isEmpty())
            done = linkUnnamed(m_fd, target) ? 0 : -1;
        else if ((done = ::link(QFile::encodeName(m_path).constData(), to.constData())) == 0)
            ::unlink(QFile::encodeName(m_path).constData());
    } else {
        // rename() needs a name to take the target's place.
        if (m_path.isEmpty() && !nameIn(QFileInfo(target).absolutePath()))
            return m_error == EXDEV ? copyTo(target, replace) : false;
        done = ::rename(QFile::encodeName(m_path).constData(), to.constData());
    }
    if (done != 0) {
        if (errno == EXDEV)
            return copyTo(target, replace);
        return fail(errno);
    }
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    return true;
#endif
}

bool StagedFile::copyTo(const QString &target, bool replace)
{
    StagedFile copy;
    if (!copy.open(QFileInfo(target).absolutePath()))
        return fail(copy.error());
    qint64 size = 0;
    const int in = m_fd >= 0 ? m_fd : sysfile::openRegular(m_path, &size);
    if (in < 0)
        return fail(errno);
    std::vector<char> buffer(1 << 20);
    int err = 0;
    for (qint64 at = 0;;) {
        const qint64 n = sysfile::readAt(in, buffer.data(), qint64(buffer.size()), at);
        if (n < 0)
            err = errno;
        if (n <= 0)
            break;
        if (!copy.write(buffer.data(), size_t(n))) {
            err = copy.error();
            break;
        }
        at += n;
    }
    if (in != m_fd)
        sysfile::close(in);
    if (err)
        return fail(err);
    if (!copy.commit(target, replace))
        return fail(copy.error());
    discard();
    return true;
}

void StagedFile::discard()
{
    if (m_fd >= 0)
        sysfile::close(m_fd);
    m_fd = -1;
    m_synced = false;
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}

} // namespace velmora
