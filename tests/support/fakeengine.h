#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Helpers for tests that put a script in the engine's place and watch the processes it starts.
namespace FakeEngine {

// Writes an executable script to path, replacing what is there.
[[nodiscard]] bool writeScript(const QString &path, const QByteArray &text);
// The pids a script wrote to path, one a line, in order.
QList<qint64> pidsIn(const QString &path);
// Gone, or a zombie waiting for its parent: either way no longer running.
bool running(qint64 pid);
// The executable pid runs (empty once it is gone).
QString executableOf(qint64 pid);
// Fake engines sleep for this long (60.PID seconds, PID the test's): their mark, should one
// escape the pid files.
QByteArray sleeperTime();
// Kills every sleeper with this test's mark.
void killSleepers();
// Kills what a script recorded in path that still runs as the script (its command line names
// path's folder) or as one of its sleepers: a recorded pid may belong to another process by now.
void killRecorded(const QString &path);

} // namespace FakeEngine
