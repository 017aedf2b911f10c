#include "fakeengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/types.h>

namespace FakeEngine {

bool writeScript(const QString &path, const QByteArray &text)
{
    // Removing unlinks a symbolic link itself, so a link to the real engine is replaced and its
    // target is not overwritten.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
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
    // The command name stands in parentheses and may contain some itself, so the last one counts:
    // in "12 (a) b) Z 1" the state letter is two characters after it.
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

namespace {

QByteArray sleeperCommand()
{
    // The kernel ends each argument with a NUL. For a test with pid 4711 this is "sleep", NUL,
    // "60.4711", NUL.
    return QByteArray("sleep") + '\0' + sleeperTime() + '\0';
}

QByteArray commandLineOf(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
}

} // namespace

void killSleepers()
{
    const QByteArray mark = sleeperCommand();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Names that are not numbers convert to 0, which has no entry in /proc, so their command
        // line is empty and does not match.
        if (commandLineOf(entry.toLongLong()) == mark)
            ::kill(pid_t(entry.toLongLong()), SIGKILL);
    }
}

void killRecorded(const QString &path)
{
    // The slash keeps the folder /tmp/a from matching /tmp/ab.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath()) + '/';
    for (qint64 pid : pidsIn(path)) {
        const QByteArray command = commandLineOf(pid);
        if (command == sleeperCommand() || command.contains(folder))
            ::kill(pid_t(pid), SIGKILL);
    }
}

} // namespace FakeEngine
