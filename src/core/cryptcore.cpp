#include "cryptcore_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace velmora {

EngineConfig EngineConfig::forAppDir(const QString &appDir)
{
    EngineConfig config;
    config.enginePath = appDir + QStringLiteral("/bin/") + QStringLiteral(VELMORA_ENGINE_NAME);
    config.homeDir = appDir + QStringLiteral("/keydb");
    return config;
}

void EngineConfig::checkEngine(int timeoutMs)
{
    engineUsable = false;
    engineProblem.clear();
    const QFileInfo engine(enginePath);
    if (!engine.isFile() || !engine.isExecutable()) {
        engineProblem = QStringLiteral("engine not found or not executable: %1").arg(enginePath);
        return;
    }
    // GPGME runs the engine for its version on the calling thread and waits for it without a
    // limit; a stalled engine would keep the window from ever appearing.
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_UNIX
    // A group of its own, so that a wrapper script's children go with it when it is killed.
    probe.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    probe.start(enginePath, {QStringLiteral("--version")}, QIODevice::ReadOnly);
    if (!probe.waitForStarted(timeoutMs)) {
        engineProblem = QStringLiteral("engine could not be started: %1").arg(enginePath);
        return;
    }
    if (!probe.waitForFinished(timeoutMs)) {
#ifdef Q_OS_UNIX
        if (probe.processId() > 0)
            ::kill(-pid_t(probe.processId()), SIGKILL);
#endif
        probe.kill();
        probe.waitForFinished(1000);
        engineProblem = QStringLiteral("engine did not answer within %1 seconds: %2")
                            .arg(QString::number(timeoutMs / 1000.0), enginePath);
        return;
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        engineProblem = QStringLiteral("engine failed to run: %1").arg(enginePath);
        return;
    }
    engineUsable = true;
}

void EngineConfig::checkAgent()
{
    agentProblem.clear();
#ifdef Q_OS_UNIX
    // Without a per-user runtime directory the agent puts its sockets into the keyring
    // directory. A socket path that does not fit into sockaddr_un makes the agent fail to start,
    // and the engine then only says "No agent running" or "No secret key".
    const QString uid = QString::number(::getuid());
    if (QFileInfo(QStringLiteral("/run/user/") + uid).isDir() ||
        QFileInfo(QStringLiteral("/var/run/user/") + uid).isDir())
        return;
    // The longest of the agent's sockets; the engine wants one byte to spare besides the NUL.
    const QLatin1String longestSocket("/S.gpg-agent.browser");
    const int maxHomeBytes = int(sizeof(sockaddr_un::sun_path)) - 2 - int(longestSocket.size());
    if (QFile::encodeName(homeDir).size() > maxHomeBytes) {
        agentProblem = QStringLiteral("The keyring path is too long for the engine's agent socket "
                                      "(at most %1 bytes): %2")
                           .arg(QString::number(maxHomeBytes), homeDir);
        return;
    }
    const QFileInfo home(homeDir);
    if (home.isDir() && ::access(QFile::encodeName(homeDir).constData(), W_OK | X_OK) != 0)
        agentProblem =
            QStringLiteral("The keyring folder is not writable, so the engine's agent cannot start: %1").arg(homeDir);
#endif
}

void Cancellation::cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    if (m_ctx)
        gpgme_cancel_async(m_ctx);
}

bool Cancellation::attach(gpgme_ctx_t ctx)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cancelled)
        return false;
    m_ctx = ctx;
    return true;
}

void Cancellation::detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ctx = nullptr;
}

namespace {

#ifdef Q_OS_LINUX
// "pipe:[inode]" of every pipe end open in a process, from its fd folder.
QSet<QByteArray> pipesOf(const QByteArray &fdDir, bool standardOnly = false)
{
    QSet<QByteArray> pipes;
    for (const QString &fd : QDir(QString::fromLatin1(fdDir)).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (standardOnly && fd.toInt() > 2)
            continue;
        char target[64];
        const QByteArray path = fdDir + '/' + fd.toLatin1();
        const ssize_t n = ::readlink(path.constData(), target, sizeof(target) - 1);
        if (n > 5 && std::strncmp(target, "pipe:", 5) == 0)
            pipes.insert(QByteArray(target, qsizetype(n)));
    }
    return pipes;
}

// Clock ticks from boot to the start of the process; 0 when unknown.
qint64 startTimeOf(const QByteArray &pid)
{
    QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // "pid (comm) state ppid ...": the name may hold blanks and parentheses; start time is field 22.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toLongLong() : 0;
}
#endif

} // namespace

QList<qint64> runningEngines()
{
    QList<qint64> pids;
#ifdef Q_OS_LINUX
    // Not the standard streams either, whichever descriptors they also sit on: the process
    // at their other end may have started together with this one.
    QSet<QByteArray> ours = pipesOf("/proc/self/fd");
    ours.subtract(pipesOf("/proc/self/fd", true));
    if (ours.isEmpty())
        return pids;
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    const qint64 selfStart = startTimeOf(self);
    // Pipes this process inherited (its standard streams, a launcher's or test runner's) are
    // shared with processes older than it; an engine was started after it, on pipes of its own.
    QList<QPair<qint64, QSet<QByteArray>>> younger;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        const QByteArray name = entry.toLatin1();
        if (!isPid || name == self)
            continue;
        QSet<QByteArray> shared = pipesOf("/proc/" + name + "/fd").intersect(ours);
        if (shared.isEmpty())
            continue;
        if (startTimeOf(name) < selfStart)
            ours.subtract(shared);
        else
            younger.append({pid, shared});
    }
    for (const auto &candidate : std::as_const(younger)) {
        if (candidate.second.intersects(ours))
            pids.append(candidate.first);
    }
#endif
    return pids;
}

bool breakDeadPipes()
{
    bool broke = false;
#ifdef Q_OS_LINUX
    // A write end whose read end nobody holds can only fail; but while the pipe is full,
    // poll reports it as neither writable nor closed, and GPGME polls it for ever. A pipe
    // with room (and no reader) lets the next write fail at once.
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    QHash<QByteArray, QList<int>> writeEnds;
    QHash<QByteArray, int> ends;
    for (const QString &entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const int fd = entry.toInt();
        char target[64];
        const QByteArray path = "/proc/self/fd/" + entry.toLatin1();
        const ssize_t n = ::readlink(path.constData(), target, sizeof(target) - 1);
        if (n <= 5 || std::strncmp(target, "pipe:", 5) != 0)
            continue;
        const QByteArray pipe(target, qsizetype(n));
        ++ends[pipe];
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_WRONLY)
            writeEnds[pipe].append(fd);
    }
    if (writeEnds.isEmpty())
        return false;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid || entry.toLatin1() == self)
            continue;
        for (const QByteArray &pipe : pipesOf("/proc/" + entry.toLatin1() + "/fd"))
            writeEnds.remove(pipe);
    }
    for (auto it = writeEnds.cbegin(); it != writeEnds.cend(); ++it) {
        // Our own self-pipes have their read end here too.
        if (ends.value(it.key()) != it.value().size())
            continue;
        for (int fd : it.value()) {
            int broken[2];
            if (::pipe(broken) != 0)
                return broke;
            ::close(broken[0]);
            broke = ::dup2(broken[1], fd) >= 0 || broke;
            ::close(broken[1]);
        }
    }
#endif
    return broke;
}

void stopRunningEngines()
{
#ifdef Q_OS_UNIX
    for (qint64 pid : runningEngines())
        ::kill(pid_t(pid), SIGTERM);
#endif
}

QString errorString(gpgme_error_t err)
{
    // libgpg-error writes its texts in the locale's codeset.
    return QString::fromLocal8Bit(gpgme_strerror(err));
}

QString errorSource(gpgme_error_t err)
{
    return QString::fromLocal8Bit(gpgme_strsource(err));
}

QString fromEngine(const char *text)
{
    // GPGME hands out user ids and texts as UTF-8.
    return text ? QString::fromUtf8(text) : QString();
}

namespace {

gpgme_error_t passphraseThunk(void *hook, const char *uidHint, const char *info, int prevWasBad, int fd)
{
    auto *bridge = static_cast<PassphraseBridge *>(hook);
    PassphraseProvider::Request request;
    request.userIdHint = fromEngine(uidHint);
    request.info = fromEngine(info);
    request.previousWasBad = prevWasBad != 0 || bridge->previousRejected;
    // The engine names no key for a password-only message.
    request.symmetric = !uidHint || !*uidHint;
    bridge->previousRejected = false;
    bridge->asked = true;
    bridge->symmetricAsked = bridge->symmetricAsked || request.symmetric;

    QByteArray answer;
    const bool answered = bridge->provider && bridge->provider->providePassphrase(request, answer);
    if (answered)
        gpgme_io_writen(fd, answer.constData(), size_t(answer.size()));
    answer.fill('\0');
    gpgme_io_writen(fd, "\n", 1);
    return answered ? 0 : gpgme_error(GPG_ERR_CANCELED);
}

void progressThunk(void *hook, const char *, int, int current, int total)
{
    const auto *options = static_cast<const RunOptions *>(hook);
    if (options->progress)
        options->progress(current, total);
}

ssize_t sinkWrite(void *handle, const void *buffer, size_t size)
{
    auto *sink = static_cast<LimitedSink *>(handle);
    if (sink->bytes.size() + qint64(size) > sink->limit) {
        sink->exceeded = true;
        errno = EFBIG;
        return -1;
    }
    // Growth by doubling could reserve twice the limit just before reaching it.
    const qint64 needed = sink->bytes.size() + qint64(size);
    if (needed > sink->bytes.capacity())
        sink->bytes.reserve(qsizetype(qMin(sink->limit, qMax(needed, qint64(sink->bytes.capacity()) * 2))));
    sink->bytes.append(static_cast<const char *>(buffer), qsizetype(size));
    if (sink->written && *sink->written)
        (*sink->written)(sink->bytes);
    return ssize_t(size);
}

gpgme_error_t engineUnusable(const RunOptions &options)
{
    return gpgme_err_make(GPG_ERR_SOURCE_GPGME,
                          options.engine.enginePath.isEmpty() ? GPG_ERR_GENERAL : GPG_ERR_INV_ENGINE);
}

// New contexts copy GPGME's default engine settings without running the engine again, while
// setting them per context runs "gpg --version" every time.
gpgme_error_t newConfiguredContext(GpgmeContext &holder, const EngineConfig &config)
{
    // GPGME refuses to work until its version has been checked once.
    static std::once_flag initialised;
    std::call_once(initialised, [] { gpgme_check_version(nullptr); });
    static std::mutex defaultsLock;
    const QByteArray path = QFile::encodeName(config.enginePath);
    const QByteArray home = QFile::encodeName(config.homeDir);
    std::lock_guard<std::mutex> lock(defaultsLock);
    gpgme_engine_info_t info = nullptr;
    gpgme_get_engine_info(&info);
    for (; info; info = info->next) {
        if (info->protocol == GPGME_PROTOCOL_OpenPGP)
            break;
    }
    const bool matches = info && info->file_name && info->home_dir && path == info->file_name && home == info->home_dir;
    if (!matches) {
        const gpgme_error_t err = gpgme_set_engine_info(GPGME_PROTOCOL_OpenPGP, path.constData(), home.constData());
        if (err)
            return err;
    }
    gpgme_ctx_t raw = nullptr;
    const gpgme_error_t err = gpgme_new(&raw);
    holder.reset(raw);
    return err;
}

} // namespace

OperationContext::OperationContext(const RunOptions &options) : m_options(options)
{
    if (!options.engine.engineUsable) {
        m_error = engineUnusable(options);
        return;
    }
    m_error = newConfiguredContext(m_ctx, options.engine);
    if (m_error)
        return;
    gpgme_set_armor(m_ctx.get(), 1);
    // GnuPG 2.x asks through its agent's pinentry unless told to ask us.
    gpgme_set_pinentry_mode(m_ctx.get(), GPGME_PINENTRY_MODE_LOOPBACK);
    m_bridge.provider = options.passphrase;
    gpgme_set_passphrase_cb(m_ctx.get(), &passphraseThunk, &m_bridge);
    if (options.progress)
        gpgme_set_progress_cb(m_ctx.get(), &progressThunk, const_cast<RunOptions *>(&options));
    if (options.cancel) {
        if (!options.cancel->attach(m_ctx.get())) {
            m_error = gpgme_error(GPG_ERR_CANCELED);
            return;
        }
        m_attached = true;
    }
}

OperationContext::~OperationContext()
{
    // An operation that asked without runAskingAgain cannot tell whether the engine took the answer.
    if (!m_settled && m_bridge.asked && m_options.passphrase)
        m_options.passphrase->passphraseSettled(false);
    if (m_attached)
        m_options.cancel->detach();
}

gpgme_error_t OperationContext::finish(gpgme_error_t err) const
{
    if (err && m_options.cancel && m_options.cancel->isCancelled())
        return gpgme_error(GPG_ERR_CANCELED);
    return err;
}

void OperationContext::setStatusHandler(StatusHandler handler)
{
    m_statusHandler = std::move(handler);
    watchStatus();
}

void OperationContext::stopOnRejection()
{
    m_bridge.stopOnRejection = true;
    watchStatus();
}

void OperationContext::watchStatus()
{
    gpgme_set_ctx_flag(m_ctx.get(), "full-status", "1");
    gpgme_set_status_cb(m_ctx.get(), &OperationContext::onStatus, this);
}

gpgme_error_t OperationContext::onStatus(void *hook, const char *keyword, const char *args)
{
    auto *self = static_cast<OperationContext *>(hook);
    // Operations that go on after a failure ("ERROR export_keys.secret 67108875") say so only here.
    if (keyword && args && (!std::strcmp(keyword, "ERROR") || !std::strcmp(keyword, "FAILURE"))) {
        const char *code = std::strrchr(args, ' ');
        const gpgme_error_t err = gpgme_error_t(std::strtoul(code ? code + 1 : args, nullptr, 10));
        if (gpgme_err_code(err) == GPG_ERR_BAD_PASSPHRASE) {
            self->m_bridge.rejectedInRun = true;
            if (self->m_bridge.stopOnRejection)
                return gpgme_error(GPG_ERR_BAD_PASSPHRASE);
        }
    }
    return self->m_statusHandler ? self->m_statusHandler(keyword, args) : 0;
}

gpgme_error_t OperationContext::runAskingAgain(const std::function<gpgme_error_t()> &attempt)
{
    // Loopback mode gives one answer per run, so a wrong password is retried by running again.
    constexpr int attempts = 3;
    gpgme_error_t err = 0;
    for (int run = 1;; ++run) {
        m_bridge.rejectedInRun = false;
        err = finish(attempt());
        if (m_bridge.rejectedInRun && !(m_options.cancel && m_options.cancel->isCancelled()))
            err = gpgme_error(GPG_ERR_BAD_PASSPHRASE);
        if (gpgme_err_code(err) != GPG_ERR_BAD_PASSPHRASE || run == attempts)
            break;
        if (m_options.passphrase)
            m_options.passphrase->passphraseRejected();
        m_bridge.previousRejected = true;
    }
    m_settled = true;
    // Whoever answered decides what a request was (a provider may name the key the engine did not).
    if (m_options.passphrase && m_bridge.asked) {
        if (gpgme_err_code(err) == GPG_ERR_BAD_PASSPHRASE)
            m_options.passphrase->passphraseRejected();
        else
            m_options.passphrase->passphraseSettled(err == 0);
    }
    return err;
}

gpgme_error_t newInputData(GpgmeData &data, const QByteArray &bytes)
{
    return gpgme_data_new_from_mem(out(data), bytes.constData(), size_t(bytes.size()), 0);
}

gpgme_error_t newOutputData(GpgmeData &data, LimitedSink &sink)
{
    static gpgme_data_cbs callbacks = {nullptr, &sinkWrite, nullptr, nullptr};
    return gpgme_data_new_from_cbs(out(data), &callbacks, &sink);
}

GpgmeKey findKey(gpgme_ctx_t ctx, const QString &id, bool secret)
{
    GpgmeKey key;
    const QByteArray pattern = id.toUtf8();
    if (!gpgme_op_keylist_start(ctx, pattern.constData(), secret ? 1 : 0))
        gpgme_op_keylist_next(ctx, out(key));
    gpgme_op_keylist_end(ctx);
    return key;
}

qint64 armoredOutputLimit(const RunOptions &options, const QByteArray &input)
{
    return qMax(options.outputLimit, qint64(input.size()) * 2 + 65536);
}

bool markTooLarge(OperationResult &result, const LimitedSink &sink)
{
    if (!sink.exceeded)
        return false;
    result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_TOO_LARGE);
    result.outputTooLarge = true;
    return true;
}

void checkOutput(OperationResult &result, const LimitedSink &sink, const char *what)
{
    if (!markTooLarge(result, sink) && !result.error && sink.bytes.isEmpty()) {
        result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_DATA);
        result.detail = QLatin1String(what);
    }
}

bool addSigner(OperationContext &ctx, const QString &signer, OperationResult &result)
{
    const GpgmeKey key = findKey(ctx.get(), signer, true);
    if (!key) {
        result.error = ctx.finish(gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_SECKEY));
        result.detail = QStringLiteral("no secret key for ") + signer;
        return false;
    }
    result.error = gpgme_signers_add(ctx.get(), key.get());
    return !result.error;
}

} // namespace velmora
