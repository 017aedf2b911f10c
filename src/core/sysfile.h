#pragma once

// The few calls on file descriptors the file operations need, for POSIX systems and Windows.
// Failures leave errno set, as the calls themselves do.

#include <QString>

#include <cstddef>

namespace velmora::sysfile {

// Opens a regular file for reading without waiting on a FIFO; -1 with errno set otherwise
// (EISDIR for a folder, EINVAL for anything else that is no regular file). size gets its size.
int openRegular(const QString &path, qint64 *size);
// Creates path for writing (and reading back) when it does not exist yet, with the permissions a new file gets.
int createNew(const QString &path);
void close(int fd);

// As read(2): the count read, 0 at the end, -1 with errno set.
qint64 read(int fd, char *buffer, qint64 size);
// As pread(2), reading from offset without moving the file position.
qint64 readAt(int fd, char *buffer, qint64 size, qint64 offset);
// As write(2).
qint64 writeSome(int fd, const char *data, size_t size);
// Writes all of size bytes; false with errno set when it cannot.
bool writeAll(int fd, const char *data, size_t size);
// As lseek(2).
qint64 seek(int fd, qint64 offset, int whence);
// Empties the file and moves back to its start.
bool truncate(int fd);
// Puts the file's data on disk.
bool sync(int fd);

QString errorString(int errnum);

} // namespace velmora::sysfile
