/*
 * Scripts are written as executables for their owner, and the processes they start are followed
 * through pid files and Linux's /proc. Sleepers carry the test's own pid in their duration, so
 * they can be found by command line alone.
 */
#include "fakeengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/types.h>

namespace FakeEngine {

bool writeScript(const QString &path, const QByteArray &text)
{
    // Removing first replaces a link at path; opening it for writing would overwrite the link's
    // target instead.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    // Linux refuses to execute a file that is still open for writing.
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QList<qint64> pidsIn(const QString &path)
{
    QList<qint64> pids;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                pids.append(line.trimmed().toLongLong());
        }
    }
    return pids;
}

bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The process name stands in parentheses and may itself contain one, so the last one ends it:
    // in "12 (a) b) Z 1" the state Z is two characters further on.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

QString executableOf(qint64 pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

QByteArray sleeperTime()
{
    return "60." + QByteArray::number(QCoreApplication::applicationPid());
}

void killSleepers()
{
    // Arguments in cmdline each end with a NUL: for pid 4321 the mark is sleep, NUL, 60.4321, NUL.
    const QByteArray mark = QByteArray("sleep") + '\0' + sleeperTime() + '\0';
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll() == mark)
            ::kill(pid_t(entry.toLongLong()), SIGKILL);
    }
}

} // namespace FakeEngine
