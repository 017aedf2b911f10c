#include "cryptcore_p.h"

#include <QElapsedTimer>

#include <cerrno>
#include <vector>

#if VELMORA_LINUX_WATCH
#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif
#endif

namespace velmora {

#if VELMORA_LINUX_WATCH

namespace {

// Through a pipe of the default 64 KiB the engine reads and writes a large text markedly slower
// than through a file; a megabyte lets it work in large pieces.
constexpr int pipeSize = 1 << 20;
// How many pieces one round of the loop writes to a pipe at most: about a pipe's worth, so a
// cancellation or the engine's other pipes are looked at in good time.
constexpr int maxWriteBurst = 64;
// How often a cancellation and the engine's life are looked at while the engine is quiet.
constexpr int pollMs = 100;
// An engine that has ended may leave its pipes open in a process it started; once they have
// been quiet this long after its end, nothing more will come.
constexpr int endedEngineGraceMs = 1000;
// How long a cancelled engine may take to end on SIGTERM before it is killed.
constexpr int stopGraceMs = 2000;

struct Handler
{
    int fd = -1;
    bool reading = false;
    gpgme_io_cb_t fnc = nullptr;
    void *fncData = nullptr;
    bool removed = false;
};

// GPGME's file descriptors for one operation, served by our own poll loop.
struct Loop
{
    std::vector<std::unique_ptr<Handler>> handlers;
    bool done = false;
    gpgme_error_t error = 0;
    const std::function<void(GpgmeKey)> *onKey = nullptr;

    static gpgme_error_t add(void *data, int fd, int dir, gpgme_io_cb_t fnc, void *fncData, void **tag)
    {
        auto *loop = static_cast<Loop *>(data);
        auto handler = std::make_unique<Handler>();
        handler->fd = fd;
        handler->reading = dir != 0;
        handler->fnc = fnc;
        handler->fncData = fncData;
        // Fails harmlessly for what is no pipe or above the user's pipe limit.
        ::fcntl(fd, F_SETPIPE_SZ, pipeSize);
        // GPGME keeps what a pipe did not take for the next call and takes EAGAIN as "later", so
        // the loop can feed the pipe until it is full without ever blocking on it.
        struct stat st;
        if (!handler->reading && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        *tag = handler.get();
        loop->handlers.push_back(std::move(handler));
        return 0;
    }

    static void remove(void *tag) { static_cast<Handler *>(tag)->removed = true; }

    static void event(void *data, gpgme_event_io_t type, void *typeData)
    {
        auto *loop = static_cast<Loop *>(data);
        if (type == GPGME_EVENT_NEXT_KEY) {
            // The key comes with one reference for us.
            GpgmeKey key(static_cast<gpgme_key_t>(typeData));
            if (loop->onKey && *loop->onKey)
                (*loop->onKey)(std::move(key));
            return;
        }
        if (type != GPGME_EVENT_DONE)
            return;
        loop->done = true;
        if (const auto *result = static_cast<gpgme_io_event_done_data_t>(typeData)) {
            if (!loop->error)
                loop->error = result->err ? result->err : result->op_err;
        }
    }
};

int pidfdOpen(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

// A small file of /proc, read whole; empty when it cannot be read.
QByteArray readProc(const QByteArray &path)
{
    QByteArray text;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, qsizetype(n));
    }
    ::close(fd);
    return text;
}

QByteArray procPath(qint64 pid, const char *entry)
{
    return "/proc/" + QByteArray::number(pid) + '/' + entry;
}

QByteArray linkTarget(const QByteArray &path)
{
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.constData(), target, sizeof(target));
    return n > 0 ? QByteArray(target, qsizetype(n)) : QByteArray();
}

// What /proc/PID/stat says of a process.
struct ProcessStat
{
    bool valid = false;
    char state = 0;
    qint64 parent = 0;
    quint64 started = 0; // in clock ticks since boot
    QByteArray name;
};

ProcessStat statOf(qint64 pid)
{
    ProcessStat stat;
    const QByteArray line = readProc(procPath(pid, "stat"));
    // "pid (comm) state ppid ...": the name may hold blanks and parentheses.
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return stat;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // From the state on: the start time is the 22nd field of the line.
    if (fields.size() < 20 || fields.at(0).isEmpty())
        return stat;
    stat.valid = true;
    stat.name = line.mid(open + 1, close - open - 1);
    stat.state = fields.at(0).at(0);
    stat.parent = fields.at(1).toLongLong();
    stat.started = fields.at(19).toULongLong();
    return stat;
}

void addPids(const QByteArray &text, std::vector<qint64> &pids)
{
    for (const QByteArray &field : text.split(' ')) {
        bool isPid = false;
        const qint64 pid = field.trimmed().toLongLong(&isPid);
        if (isPid && pid > 0)
            pids.push_back(pid);
    }
}

// The processes whose parent is pid. A child is listed under the thread that made it, an
// adopted one under the thread that adopted it.
std::vector<qint64> childrenOf(qint64 pid)
{
    std::vector<qint64> pids;
    const QByteArray tasks = procPath(pid, "task");
    bool listed = false;
    for (const QString &task : QDir(QString::fromLatin1(tasks)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray path = tasks + '/' + task.toLatin1() + "/children";
        if (::access(path.constData(), R_OK) == 0) {
            listed = true;
            addPids(readProc(path), pids);
        }
    }
    if (listed)
        return pids;
    // A kernel without the lists: every process's parent.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 other = entry.toLongLong(&isPid);
        if (isPid && statOf(other).parent == pid)
            pids.push_back(other);
    }
    return pids;
}

qint64 ownPid()
{
    return qint64(::getpid());
}

// The processes that some part of this process already waits for through a pidfd of its own:
// QProcess does for its children wherever the kernel has pidfds, as the watch does for engines.
std::vector<qint64> awaitedPids()
{
    std::vector<qint64> pids;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (linkTarget("/proc/self/fd/" + fd.toLatin1()) != "anon_inode:[pidfd]")
            continue;
        const QByteArray info = readProc("/proc/self/fdinfo/" + fd.toLatin1());
        const qsizetype at = info.indexOf("\nPid:");
        if (at >= 0)
            pids.push_back(std::strtoll(info.constData() + at + 5, nullptr, 10));
    }
    return pids;
}

bool contains(const std::vector<qint64> &pids, qint64 pid)
{
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// One end of a pipe of this operation, as this process holds it.
struct PipeEnd
{
    ino_t inode = 0;
    bool weRead = false;
};

// Whether pid holds the engine's ends of this operation's pipes and none of ours: GPGME's
// engine and what it started with them. A process that was made from this one while GPGME
// still held both ends of a pipe, and has not closed them yet, holds our ends as well.
bool holdsEngineEnds(qint64 pid, const std::vector<PipeEnd> &ours)
{
    const QByteArray dir = "/proc/" + QByteArray::number(pid);
    bool engineEnd = false;
    for (const QString &fd : QDir(QString::fromLatin1(dir + "/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray target = linkTarget(dir + "/fd/" + fd.toLatin1());
        if (!target.startsWith("pipe:["))
            continue;
        const auto inode = ino_t(std::strtoull(target.constData() + 6, nullptr, 10));
        const PipeEnd *end = nullptr;
        for (const PipeEnd &candidate : ours) {
            if (candidate.inode == inode)
                end = &candidate;
        }
        if (!end)
            continue;
        const QByteArray info = readProc(dir + "/fdinfo/" + fd.toLatin1());
        const qsizetype at = info.indexOf("flags:");
        if (at < 0)
            return false;
        const int flags = int(std::strtol(info.constData() + at + 6, nullptr, 8));
        const bool theyRead = (flags & O_ACCMODE) == O_RDONLY;
        // Reading what we read, or writing what we write, is holding one of our own ends.
        if (end->weRead ? theyRead : !theyRead)
            return false;
        engineEnd = true;
    }
    return engineEnd;
}

// What this process adopted (GPGME's engines, whose own parent exits at once, and whatever a
// process below it leaves behind: the agent, a killed engine's children) is reaped here, so
// that no zombie piles up. Never waitpid(-1): QProcess reaps its own children.
class Reaper
{
public:
    static Reaper &instance()
    {
        static Reaper reaper;
        return reaper;
    }

    // The pidfd of a process of ours that the watch has looked after: reaped through it once
    // it has ended.
    void keep(int pidfd)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pidfds.push_back(pidfd);
    }

    void reap()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> kept;
        for (int pidfd : m_pidfds) {
            if (reapThrough(pidfd))
                ::close(pidfd);
            else
                kept.push_back(pidfd);
        }
        m_pidfds = std::move(kept);
        reapAdopted();
    }

private:
    struct Zombie
    {
        qint64 pid = 0;
        quint64 started = 0;
        bool operator==(const Zombie &other) const { return pid == other.pid && started == other.started; }
    };

    // True once the process is gone for us: reaped now, or no child of ours (any more) and ended.
    static bool reapThrough(int pidfd)
    {
        siginfo_t info{};
        if (::waitid(idtype_t(P_PIDFD), id_t(pidfd), &info, WEXITED | WNOHANG) == 0)
            return info.si_pid != 0;
        pollfd exited{pidfd, POLLIN, 0};
        return errno != ECHILD || ::poll(&exited, 1, 0) == 1;
    }

    // Zombies among our children that nobody in this process waits for. A child that some part
    // of this process waits for holds its pidfd (QProcess), or is a fork of ours that never ran a
    // program (GPGME's and Qt's intermediate children, waited for by pid): it keeps the name
    // of one of our threads. And a maker that waits by pid takes its child at once, while what
    // we adopted stays a zombie: one is taken only once two looks have found it.
    void reapAdopted()
    {
        std::vector<Zombie> zombies;
        for (qint64 pid : childrenOf(ownPid())) {
            const ProcessStat stat = statOf(pid);
            if (stat.valid && stat.state == 'Z')
                zombies.push_back({pid, stat.started});
        }
        if (zombies.empty()) {
            m_seen.clear();
            return;
        }
        const std::vector<qint64> awaited = awaitedPids();
        QList<QByteArray> threadNames;
        for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            threadNames.append(readProc("/proc/self/task/" + task.toLatin1() + "/comm").trimmed());
        std::vector<Zombie> seen;
        for (const Zombie &zombie : zombies) {
            if (contains(awaited, zombie.pid) || threadNames.contains(statOf(zombie.pid).name))
                continue;
            if (std::find(m_seen.begin(), m_seen.end(), zombie) == m_seen.end()) {
                seen.push_back(zombie);
                continue;
            }
            const int pidfd = pidfdOpen(pid_t(zombie.pid));
            siginfo_t info{};
            if (pidfd >= 0) {
                ::waitid(idtype_t(P_PIDFD), id_t(pidfd), &info, WEXITED | WNOHANG);
                ::close(pidfd);
            } else if (errno == ENOSYS) {
                // A zombie of ours keeps its pid until it is reaped: the pid names it.
                ::waitid(P_PID, id_t(zombie.pid), &info, WEXITED | WNOHANG);
            }
        }
        m_seen = std::move(seen);
    }

    std::mutex m_mutex;
    std::vector<int> m_pidfds;
    std::vector<Zombie> m_seen;
};

// The engine of one engine run: the child of ours that holds the run's engine ends, as GPGME's
// engine is once the process that started it has gone. Watched through its pidfd; it and what it
// started with its pipes are the only processes a cancellation signals.
class EngineWatch
{
public:
    ~EngineWatch()
    {
        // What has not ended yet is reaped by a later run.
        for (const Process &process : m_processes) {
            if (process.pidfd >= 0)
                Reaper::instance().keep(process.pidfd);
        }
        Reaper::instance().reap();
    }

    void afterStart() { m_started.start(); }

    // Looks for the engine until it is found; GPGME's child closes the descriptors it does not
    // need only after it has been started.
    void find(const Loop &loop)
    {
        if (m_engine >= 0)
            return;
        const qint64 gap = m_started.elapsed() > quickSearchMs ? slowLookGapMs : lookGapMs;
        if (m_lastLook.isValid() && m_lastLook.elapsed() < gap)
            return;
        m_lastLook.start();
        lookForEngine(pipeEnds(loop));
    }

    // Descriptors to poll for the engine's end (readable once it has ended).
    void addPolled(std::vector<pollfd> &polled) const
    {
        for (const Process &process : m_processes) {
            if (!process.ended && process.pidfd >= 0)
                polled.push_back({process.pidfd, POLLIN, 0});
        }
    }

    void noteEnds(const std::vector<pollfd> &polled)
    {
        for (Process &process : m_processes) {
            if (process.ended)
                continue;
            if (process.pidfd >= 0) {
                for (const pollfd &p : polled) {
                    if (p.fd == process.pidfd && p.revents)
                        process.ended = true;
                }
            } else {
                const ProcessStat stat = statOf(process.pid);
                process.ended = !stat.valid || stat.state == 'Z' || stat.started != process.started;
            }
        }
        if (m_engine >= 0 && !m_ended.isValid() && m_processes[size_t(m_engine)].ended)
            m_ended.start();
    }

    // The engine has ended and its pipes stayed quiet since for longer than quietMs: what it
    // started may live on and hold them.
    bool endedLongAgo(qint64 quietMs) const
    {
        return m_ended.isValid() && m_ended.elapsed() > endedEngineGraceMs && quietMs > endedEngineGraceMs;
    }

    // Ends every process that holds this run's engine ends: the engine and what it started.
    // While GPGME still holds our ends, whose inodes then name the pipes until they are gone.
    void stop(const Loop &loop, bool gently)
    {
        m_stopEnds = pipeEnds(loop);
        m_signal = gently ? SIGTERM : SIGKILL;
        // An engine that has not run its program yet is not told from other forks of ours: it is
        // waited for a moment, unless nothing holds its ends any more.
        QElapsedTimer clock;
        clock.start();
        while (m_engine < 0 && !m_stopEnds.empty() && clock.elapsed() < stopGraceMs && !hungUp(loop)) {
            lookForEngine(m_stopEnds);
            if (m_engine < 0)
                ::usleep(lookGapMs * 1000);
        }
        lookForStarted();
        signalAll(m_signal);
    }

    // After stop(): waits a moment for the engine and what it started to end, and kills those
    // that do not. What the engine started with its pipes becomes ours as the engine ends.
    void waitForStop()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < stopGraceMs) {
            lookForStarted();
            signalAll(m_signal, true);
            if (allEnded())
                break;
            std::vector<pollfd> polled;
            addPolled(polled);
            if (polled.empty())
                ::usleep(pollMs * 1000);
            else
                ::poll(polled.data(), nfds_t(polled.size()), pollMs);
            noteEnds(polled);
        }
        if (!allEnded())
            signalAll(SIGKILL);
    }

private:
    struct Process
    {
        qint64 pid = 0;
        quint64 started = 0;
        int pidfd = -1;
        bool ended = false;
        bool signalled = false;
    };

    static constexpr qint64 lookGapMs = 10;
    static constexpr qint64 quickSearchMs = 2000;
    static constexpr qint64 slowLookGapMs = 250;

    static std::vector<PipeEnd> pipeEnds(const Loop &loop)
    {
        std::vector<PipeEnd> ends;
        for (const auto &handler : loop.handlers) {
            struct stat st;
            if (!handler->removed && ::fstat(handler->fd, &st) == 0 && S_ISFIFO(st.st_mode))
                ends.push_back({st.st_ino, handler->reading});
        }
        return ends;
    }

    void lookForEngine(const std::vector<PipeEnd> &ours)
    {
        if (ours.empty())
            return;
        watchHolders(childrenOf(ownPid()), ours);
        // Should more than one show the ends at the first find, the others were started by it.
        for (size_t i = 0; i < m_processes.size(); ++i) {
            const Process &process = m_processes[i];
            if (m_engine < 0 || process.started < m_processes[size_t(m_engine)].started ||
                (process.started == m_processes[size_t(m_engine)].started &&
                 process.pid < m_processes[size_t(m_engine)].pid))
                m_engine = int(i);
        }
    }

    // No process holds an engine end of the run's pipes any more.
    static bool hungUp(const Loop &loop)
    {
        std::vector<pollfd> polled;
        for (const auto &handler : loop.handlers) {
            struct stat st;
            if (!handler->removed && ::fstat(handler->fd, &st) == 0 && S_ISFIFO(st.st_mode))
                polled.push_back({handler->fd, 0, 0});
        }
        if (polled.empty() || ::poll(polled.data(), nfds_t(polled.size()), 0) < 0)
            return true;
        for (const pollfd &p : polled) {
            if (!(p.revents & (POLLHUP | POLLERR)))
                return false;
        }
        return true;
    }

    static const QByteArray &ownExecutable()
    {
        static const QByteArray path = linkTarget("/proc/self/exe");
        return path;
    }

    // Those of pids that hold the engine ends: not yet watched, past their exec (a fork of ours
    // that has not run its program yet may be GPGME's child of another run, on its way to
    // closing what it took along) and not a child some part of this process waits for (a
    // QProcess started while GPGME held the engine ends: only ours are closed on exec).
    void watchHolders(const std::vector<qint64> &pids, const std::vector<PipeEnd> &ours)
    {
        std::vector<qint64> awaited;
        bool awaitedKnown = false;
        for (qint64 pid : pids) {
            if (isWatched(pid) || !holdsEngineEnds(pid, ours))
                continue;
            if (linkTarget(procPath(pid, "exe")) == ownExecutable())
                continue;
            if (!awaitedKnown) {
                awaited = awaitedPids();
                awaitedKnown = true;
            }
            if (!contains(awaited, pid))
                watch(pid, ours);
        }
    }

    // The children of ours that hold the engine ends, and while the engine lives, what below it
    // holds them.
    void lookForStarted()
    {
        if (m_stopEnds.empty())
            return;
        std::vector<qint64> pids = childrenOf(ownPid());
        if (m_engine >= 0 && !m_processes[size_t(m_engine)].ended) {
            std::vector<qint64> below = childrenOf(m_processes[size_t(m_engine)].pid);
            for (size_t i = 0; i < below.size() && below.size() < maxBelow; ++i) {
                const std::vector<qint64> more = childrenOf(below[i]);
                below.insert(below.end(), more.begin(), more.end());
            }
            pids.insert(pids.end(), below.begin(), below.end());
        }
        watchHolders(pids, m_stopEnds);
    }

    bool isWatched(qint64 pid) const
    {
        for (const Process &process : m_processes) {
            if (process.pid == pid)
                return true;
        }
        return false;
    }

    void watch(qint64 pid, const std::vector<PipeEnd> &ours)
    {
        Process process;
        process.pid = pid;
        process.started = statOf(pid).started;
        process.pidfd = pidfdOpen(pid_t(pid));
        if (process.pidfd >= 0 && !holdsEngineEnds(pid, ours)) {
            // Ended since the look: an ended process holds no descriptors, but it was the engine
            // or one of its own, and what it left holding the pipes must not be taken for it.
            pollfd exited{process.pidfd, POLLIN, 0};
            process.ended = ::poll(&exited, 1, 0) == 1;
            // Otherwise it has let go of them between the look and the pidfd.
            if (!process.ended) {
                ::close(process.pidfd);
                return;
            }
        }
        m_processes.push_back(process);
    }

    bool allEnded() const
    {
        for (const Process &process : m_processes) {
            if (!process.ended)
                return false;
        }
        return true;
    }

    // Signals what has not ended; with newOnly, only what no signal has reached yet.
    void signalAll(int signal, bool newOnly = false)
    {
        for (Process &process : m_processes) {
            if (process.ended || (newOnly && process.signalled))
                continue;
            process.signalled = true;
#ifdef SYS_pidfd_send_signal
            if (process.pidfd >= 0) {
                ::syscall(SYS_pidfd_send_signal, process.pidfd, signal, nullptr, 0);
                continue;
            }
#endif
            ::kill(pid_t(process.pid), signal);
        }
    }

    static constexpr size_t maxBelow = 256;

    std::vector<Process> m_processes;
    int m_engine = -1;
    std::vector<PipeEnd> m_stopEnds;
    int m_signal = SIGTERM;
    QElapsedTimer m_started;
    QElapsedTimer m_lastLook;
    QElapsedTimer m_ended;
};

// Calls the handler of a ready descriptor. GPGME hands the engine one piece of its input a call;
// filling the pipe in one round saves the engine a wait for every piece.
void serve(Loop &loop, Handler &handler)
{
    for (int burst = 0; burst < maxWriteBurst; ++burst) {
        const gpgme_error_t handlerError = handler.fnc(handler.fncData, handler.fd);
        if (handlerError && !loop.error)
            loop.error = handlerError;
        if (handlerError || handler.reading || handler.removed || loop.done)
            return;
        pollfd writable{handler.fd, POLLOUT, 0};
        if (::poll(&writable, 1, 0) != 1 || writable.revents != POLLOUT)
            return;
    }
}

gpgme_error_t runLoop(OperationContext &ctx, const std::function<gpgme_error_t()> &start,
                      const std::function<void(GpgmeKey)> *onKey)
{
    Loop loop;
    loop.onKey = onKey;
    gpgme_io_cbs callbacks{&Loop::add, &loop, &Loop::remove, &Loop::event, &loop};
    gpgme_set_io_cbs(ctx.get(), &callbacks);
    // What earlier runs left ended meanwhile, and GPGME's own children of this context's set-up.
    Reaper::instance().reap();
    EngineWatch engine;
    gpgme_error_t err = start();
    engine.afterStart();
    const Cancellation *cancel = ctx.options().cancel;
    bool cancelled = false;
    bool lost = false;
    QElapsedTimer quiet;
    quiet.start();
    while (!err && !loop.done) {
        engine.find(loop);
        // The cancellation is checked here, on the thread that owns the descriptors: a silent
        // engine would never let GPGME see it.
        if (cancel && cancel->isCancelled()) {
            cancelled = true;
            engine.stop(loop, true);
            gpgme_cancel(ctx.get());
            engine.waitForStop();
            break;
        }
        if (engine.endedLongAgo(quiet.elapsed())) {
            // Whatever still holds its pipes is the engine's: it would keep GPGME waiting for good.
            lost = true;
            engine.stop(loop, false);
            gpgme_cancel(ctx.get());
            break;
        }
        std::vector<pollfd> polled;
        std::vector<Handler *> served;
        for (const auto &handler : loop.handlers) {
            if (handler->removed)
                continue;
            polled.push_back({handler->fd, short(handler->reading ? POLLIN : POLLOUT), 0});
            served.push_back(handler.get());
        }
        if (polled.empty())
            break;
        const size_t handlerCount = polled.size();
        engine.addPolled(polled);
        const int ready = ::poll(polled.data(), nfds_t(polled.size()), pollMs);
        if (ready < 0 && errno != EINTR) {
            err = gpgme_error_from_errno(errno);
            gpgme_cancel(ctx.get());
            break;
        }
        engine.noteEnds(polled);
        for (size_t i = 0; ready > 0 && i < handlerCount; ++i) {
            if (!polled[i].revents || served[i]->removed)
                continue;
            quiet.restart();
            serve(loop, *served[i]);
        }
        std::vector<std::unique_ptr<Handler>> kept;
        for (auto &handler : loop.handlers) {
            if (!handler->removed)
                kept.push_back(std::move(handler));
        }
        loop.handlers = std::move(kept);
    }
    gpgme_io_cbs none{};
    gpgme_set_io_cbs(ctx.get(), &none);
    // A cancellation that came while GPGME finished is still one: the result may be partial.
    if (cancelled || (cancel && cancel->isCancelled()))
        return gpgme_error(GPG_ERR_CANCELED);
    if (lost)
        return engineEndedError();
    return err ? err : loop.error;
}

} // namespace

void adoptEngines()
{
    // GPGME starts its engine through a child that exits at once; the engine then becomes a
    // child of ours instead of init's, one the watch can tell by its parent and reap.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void useLargeBuffers(const GpgmeData &data)
{
    // GPGME otherwise moves 4 KiB per round of the loop.
    if (data)
        gpgme_data_set_flag(data.get(), "io-buffer-size", "1048576");
}

void useInputBuffers(const GpgmeData &data)
{
    // The loop's pipes take this much at once nearly always; what a full pipe leaves over GPGME
    // moves to the front of its buffer, so a larger piece costs more than it saves.
    if (data)
        gpgme_data_set_flag(data.get(), "io-buffer-size", "65536");
}

gpgme_error_t runWithLargePipes(OperationContext &ctx, const std::function<gpgme_error_t()> &start)
{
    return runLoop(ctx, start, nullptr);
}

gpgme_error_t runKeyListing(OperationContext &ctx, const std::function<gpgme_error_t()> &start,
                            const std::function<void(GpgmeKey)> &onKey)
{
    const gpgme_error_t err = runLoop(ctx, start, &onKey);
    gpgme_op_keylist_end(ctx.get());
    return err;
}

#else

// Without the watch nothing would reap what was adopted.
void adoptEngines() {}

void useLargeBuffers(const GpgmeData &data)
{
    if (data)
        gpgme_data_set_flag(data.get(), "io-buffer-size", "1048576");
}

// GPGME's own loop blocks on a pipe: more than PIPE_BUF at once could wait on the engine while it
// waits for its output to be read.
void useInputBuffers(const GpgmeData &) {}

namespace {

// A cancellation that came while GPGME finished is still one: the result may be partial.
gpgme_error_t unlessCancelled(const OperationContext &ctx, gpgme_error_t err)
{
    const Cancellation *cancel = ctx.options().cancel;
    return cancel && cancel->isCancelled() ? gpgme_error(GPG_ERR_CANCELED) : err;
}

} // namespace

gpgme_error_t runWithLargePipes(OperationContext &ctx, const std::function<gpgme_error_t()> &start)
{
    const gpgme_error_t err = start();
    if (err)
        return unlessCancelled(ctx, err);
    gpgme_error_t status = 0;
    gpgme_wait(ctx.get(), &status, 1);
    return unlessCancelled(ctx, status);
}

gpgme_error_t runKeyListing(OperationContext &ctx, const std::function<gpgme_error_t()> &start,
                            const std::function<void(GpgmeKey)> &onKey)
{
    gpgme_error_t err = start();
    while (!err) {
        GpgmeKey key;
        err = gpgme_op_keylist_next(ctx.get(), out(key));
        if (!err)
            onKey(std::move(key));
    }
    gpgme_op_keylist_end(ctx.get());
    return unlessCancelled(ctx, gpgme_err_code(err) == GPG_ERR_EOF ? 0 : err);
}

#endif

gpgme_error_t engineEndedError()
{
    return gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_EPIPE);
}

gpgme_error_t unlessSilent(const StatusSeen &spoke, gpgme_error_t err)
{
    return gpgme_err_code(err) == GPG_ERR_NO_DATA && !spoke.seen ? engineEndedError() : err;
}

} // namespace velmora
