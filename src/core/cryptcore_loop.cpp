#include "cryptcore_p.h"

#include <QElapsedTimer>

#include <cerrno>
#include <vector>

#ifdef Q_OS_LINUX
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace velmora {

#ifdef Q_OS_LINUX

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

// The pid the kernel handed out last in this pid namespace; 0 when unknown.
qint64 lastPid()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = loadavg.readAll().trimmed().split(' ');
    return fields.size() == 5 ? fields.last().toLongLong() : 0;
}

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

// One end of a pipe of this operation, as this process holds it.
struct PipeEnd
{
    ino_t inode = 0;
    bool weRead = false;
};

// Whether pid holds the engine's ends of this operation's pipes and none of ours: GPGME's
// engine and what it started with them. A process that merely inherited descriptors from this
// one (a child started while the pipes were made) holds our ends as well, and any other
// process holds none.
bool holdsEngineEnds(qint64 pid, const std::vector<PipeEnd> &ours)
{
    const QByteArray dir = "/proc/" + QByteArray::number(pid);
    {
        // Threads have pids too; only a thread group's leader is a process of its own.
        QFile status(QString::fromLatin1(dir + "/status"));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = status.readAll();
        const qsizetype at = text.indexOf("\nTgid:");
        if (at < 0 || text.mid(at + 6, text.indexOf('\n', at + 1) - at - 6).trimmed().toLongLong() != pid)
            return false;
    }
    bool engineEnd = false;
    for (const QString &fd : QDir(QString::fromLatin1(dir + "/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64];
        const QByteArray path = dir + "/fd/" + fd.toLatin1();
        const ssize_t n = ::readlink(path.constData(), target, sizeof(target) - 1);
        if (n <= 6 || std::strncmp(target, "pipe:[", 6) != 0)
            continue;
        target[n] = '\0';
        const auto inode = ino_t(std::strtoull(target + 6, nullptr, 10));
        const PipeEnd *end = nullptr;
        for (const PipeEnd &candidate : ours) {
            if (candidate.inode == inode)
                end = &candidate;
        }
        if (!end)
            continue;
        QFile info(QString::fromLatin1(dir + "/fdinfo/" + fd.toLatin1()));
        if (!info.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = info.readAll();
        const qsizetype at = text.indexOf("flags:");
        if (at < 0)
            return false;
        const int flags = int(std::strtol(text.constData() + at + 6, nullptr, 8));
        const bool theyRead = (flags & O_ACCMODE) == O_RDONLY;
        if (theyRead == end->weRead)
            return false;
        engineEnd = true;
    }
    return engineEnd;
}

// The engine processes of one engine run: found among the pids handed out while GPGME started
// the run, watched through pidfds, and the only processes a cancellation signals.
class EngineWatch
{
public:
    ~EngineWatch()
    {
        for (const Engine &engine : m_engines) {
            if (engine.pidfd >= 0)
                ::close(engine.pidfd);
        }
    }

    void beforeStart() { m_firstPid = lastPid(); }
    void afterStart()
    {
        m_lastPid = lastPid();
        m_started.start();
    }

    // Looks for the engine until it is found; GPGME's child closes the descriptors it does not
    // need only after it has been started.
    void find(const Loop &loop)
    {
        // The pids handed out around the start first; should the engine not be among them (the
        // count of pids is not this namespace's), a few looks at every process, which are dearer.
        bool everyProcess = false;
        if (!m_engines.empty()) {
            // What the engine started may show our ends before the engine itself has closed the
            // rest of GPGME's: the engine is looked for a while longer, or its end would go unseen.
            if (!rangeKnown() || m_started.elapsed() > rangeSearchMs ||
                (m_lastRange.isValid() && m_lastRange.elapsed() < rangeLookGapMs))
                return;
            m_lastRange.start();
        } else if (!rangeKnown() || m_started.elapsed() > rangeSearchMs) {
            if (m_fullSearches >= maxFullSearches || (m_lastFull.isValid() && m_lastFull.elapsed() < fullSearchGapMs))
                return;
            ++m_fullSearches;
            m_lastFull.start();
            everyProcess = true;
        }
        const std::vector<PipeEnd> ours = pipeEnds(loop);
        if (ours.empty())
            return;
        for (qint64 pid : candidates(everyProcess)) {
            if (!isWatched(pid) && holdsEngineEnds(pid, ours))
                watch(pid, ours);
        }
    }

    // Descriptors to poll for the engines' ends (readable once a process has ended).
    void addPolled(std::vector<pollfd> &polled) const
    {
        for (const Engine &engine : m_engines) {
            if (!engine.ended && engine.pidfd >= 0)
                polled.push_back({engine.pidfd, POLLIN, 0});
        }
    }

    void noteEnds(const std::vector<pollfd> &polled)
    {
        for (Engine &engine : m_engines) {
            if (engine.ended)
                continue;
            bool ended = false;
            if (engine.pidfd >= 0) {
                for (const pollfd &p : polled) {
                    if (p.fd == engine.pidfd && p.revents)
                        ended = true;
                }
            } else {
                ended = ::kill(pid_t(engine.pid), 0) != 0 && errno == ESRCH;
            }
            engine.ended = ended;
        }
        if (!m_engines.empty() && !m_ended.isValid() && enginesEnded())
            m_ended.start();
    }

    // The engine has ended and its pipes stayed quiet since for longer than quietMs.
    bool endedLongAgo(qint64 quietMs) const
    {
        return m_ended.isValid() && m_ended.elapsed() > endedEngineGraceMs && quietMs > endedEngineGraceMs;
    }

    // Ends every process that holds this run's engine ends: the engine and what it started.
    // While GPGME still holds our ends, so that no other process can be taken for them.
    void stop(const Loop &loop, bool gently)
    {
        const std::vector<PipeEnd> ours = pipeEnds(loop);
        if (!ours.empty()) {
            for (qint64 pid : candidates(true)) {
                if (!isWatched(pid) && holdsEngineEnds(pid, ours))
                    watch(pid, ours);
            }
        }
        signalAll(gently ? SIGTERM : SIGKILL);
    }

    // After stop(): waits a moment for the engines to end, and kills those that do not.
    void waitForStop()
    {
        QElapsedTimer clock;
        clock.start();
        while (!allEnded() && clock.elapsed() < stopGraceMs) {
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
    struct Engine
    {
        qint64 pid = 0;
        qint64 parent = 0;
        int pidfd = -1;
        bool ended = false;
    };

    static qint64 parentOf(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ...": the name may hold blanks and parentheses.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
    }
    static constexpr qint64 rangeSearchMs = 2000;
    static constexpr qint64 rangeLookGapMs = 20;
    static constexpr int maxFullSearches = 5;
    static constexpr qint64 fullSearchGapMs = 500;
    // Above this many new pids a look at every process is as quick.
    static constexpr qint64 maxRange = 4096;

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

    bool rangeKnown() const { return m_firstPid > 0 && m_lastPid > m_firstPid && m_lastPid - m_firstPid <= maxRange; }
    // Handed out while GPGME started the run; any pid may be when the range is not known.
    bool fromStart(qint64 pid) const { return !rangeKnown() || (pid > m_firstPid && pid <= m_lastPid); }

    std::vector<qint64> candidates(bool everyProcess) const
    {
        std::vector<qint64> pids;
        const qint64 self = qint64(::getpid());
        if (!everyProcess && rangeKnown()) {
            for (qint64 pid = m_firstPid + 1; pid <= m_lastPid; ++pid) {
                if (pid != self)
                    pids.push_back(pid);
            }
            return pids;
        }
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            if (isPid && pid != self)
                pids.push_back(pid);
        }
        return pids;
    }

    bool isWatched(qint64 pid) const
    {
        for (const Engine &engine : m_engines) {
            if (engine.pid == pid)
                return true;
        }
        return false;
    }

    void watch(qint64 pid, const std::vector<PipeEnd> &ours)
    {
        Engine engine;
        engine.pid = pid;
        engine.parent = parentOf(pid);
        engine.pidfd = pidfdOpen(pid_t(pid));
        if (engine.pidfd >= 0 && !holdsEngineEnds(pid, ours)) {
            // Ended since the look: an ended process holds no descriptors, but it was the engine
            // or one of its own, and what it left holding the pipes must not be taken for it.
            pollfd exited{engine.pidfd, POLLIN, 0};
            engine.ended = ::poll(&exited, 1, 0) == 1;
            // Otherwise the pid was handed on between the look and the pidfd.
            if (!engine.ended) {
                ::close(engine.pidfd);
                return;
            }
        }
        m_engines.push_back(engine);
        m_ended.invalidate();
    }

    // The engine itself has ended: what it started may live on and hold its pipes.
    // A process the engine started has it for a parent, and once the engine has gone, a pid that
    // was handed out after the start.
    bool enginesEnded() const
    {
        // The engine is the first process of the start to show our ends (its pid is the lowest:
        // the range does not wrap); what it started came after it, even when a slow look at the
        // pids took that into the range too.
        const Engine *first = nullptr;
        for (const Engine &engine : m_engines) {
            if (rangeKnown() && fromStart(engine.pid) && (!first || engine.pid < first->pid))
                first = &engine;
        }
        if (first && first->ended)
            return true;
        for (const Engine &engine : m_engines) {
            if (!engine.ended && !isWatched(engine.parent) && fromStart(engine.pid))
                return false;
        }
        return true;
    }

    bool allEnded() const
    {
        for (const Engine &engine : m_engines) {
            if (!engine.ended)
                return false;
        }
        return true;
    }

    void signalAll(int signal)
    {
        for (const Engine &engine : m_engines) {
            if (engine.ended)
                continue;
#ifdef SYS_pidfd_send_signal
            if (engine.pidfd >= 0) {
                ::syscall(SYS_pidfd_send_signal, engine.pidfd, signal, nullptr, 0);
                continue;
            }
#endif
            ::kill(pid_t(engine.pid), signal);
        }
    }

    std::vector<Engine> m_engines;
    qint64 m_firstPid = 0;
    qint64 m_lastPid = 0;
    int m_fullSearches = 0;
    QElapsedTimer m_started;
    QElapsedTimer m_lastFull;
    QElapsedTimer m_lastRange;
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
    EngineWatch engine;
    engine.beforeStart();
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

void useLargeBuffers(const GpgmeData &data)
{
    if (data)
        gpgme_data_set_flag(data.get(), "io-buffer-size", "1048576");
}

// GPGME's own loop blocks on a pipe: more than PIPE_BUF at once could wait on the engine while it
// waits for its output to be read.
void useInputBuffers(const GpgmeData &) {}

gpgme_error_t runWithLargePipes(OperationContext &ctx, const std::function<gpgme_error_t()> &start)
{
    const gpgme_error_t err = start();
    if (err)
        return err;
    gpgme_error_t status = 0;
    gpgme_wait(ctx.get(), &status, 1);
    return status;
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
    return gpgme_err_code(err) == GPG_ERR_EOF ? 0 : err;
}

#endif

gpgme_error_t engineEndedError()
{
    return gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_EPIPE);
}

} // namespace velmora
