#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace velmora {

// A file written beside its target and put in its place only once all of it is on disk, so a
// cancelled or failed write leaves neither a partial file nor a changed old one. Until it is
// committed the file has no name where the system allows that, or a hidden temporary one, and
// it is removed when the object goes. Temporary files left by a process that crashed are
// removed the next time a file is staged in their folder.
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

    // Appends size bytes; false with error() set when they cannot all be written.
    [[nodiscard]] bool write(const char *data, size_t size);
    // Empties the file for writing it anew.
    [[nodiscard]] bool rewind();
    // The first bytes written, at most max of them (fewer when they cannot be read).
    QByteArray head(qint64 max) const;

    // Flushes the file to disk and gives it the name target. An existing target is replaced
    // (keeping its permissions) only when replace is set; otherwise the commit fails with EEXIST.
    [[nodiscard]] bool commit(const QString &target, bool replace);
    // Removes the temporary file.
    void discard();

    // errno of the last failure, and its text.
    int error() const { return m_error; }
    QString errorString() const;

    // The hidden name a temporary file gets in folder, and whether name is one.
    static QString temporaryName();
    static bool isTemporaryName(const QString &name);

private:
    bool fail(int err);
    bool sync();
    // The file under a temporary name in folder (it may have none yet).
    bool nameIn(const QString &folder);
    // The target is on another file system: a staged copy there takes its place.
    bool copyTo(const QString &target, bool replace);
    static void removeLeftovers(const QString &folder);

    int m_fd = -1;
    QString m_path; // empty while the file has no name
    int m_error = 0;
    bool m_synced = false;
};

} // namespace velmora
