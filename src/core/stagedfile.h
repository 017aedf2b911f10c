#pragma once

#include <QString>

#include <cstddef>

namespace velmora {

// A file written beside its target and put in its place only once all of it is on disk, so a
// cancelled or failed write leaves neither a partial file nor a changed old one. Until it is
// committed the file has a hidden temporary name, and it is removed when the object goes.
class StagedFile
{
public:
    StagedFile() = default;
    ~StagedFile();

    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates the temporary file in folder, with the permissions a new file gets there.
    [[nodiscard]] bool open(const QString &folder);
    bool isOpen() const { return m_fd >= 0; }
    // For writing; owned by this object.
    int handle() const { return m_fd; }
    QString temporaryPath() const { return m_path; }

    // Flushes the file to disk and gives it the name target. An existing target is replaced
    // (keeping its permissions) only when replace is set; otherwise the commit fails with EEXIST.
    [[nodiscard]] bool commit(const QString &target, bool replace);
    // Removes the temporary file.
    void discard();

    // errno of the last failure, and its text.
    int error() const { return m_error; }
    QString errorString() const;

    // Writes all of size bytes to fd; false with errno set when it cannot.
    static bool writeAll(int fd, const char *data, size_t size);

private:
    bool fail(int err);
    // The target is on another file system: a staged copy there takes its place.
    bool copyTo(const QString &target, bool replace);

    int m_fd = -1;
    QString m_path;
    int m_error = 0;
    bool m_synced = false;
};

} // namespace velmora
