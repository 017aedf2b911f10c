#include "cryptcore_p.h"

#include "applayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace velmora {

EngineConfig EngineConfig::forAppDir(const QString &appDir)
{
    const AppLayout layout = AppLayout::forAppDir(appDir);
    EngineConfig config;
    config.enginePath = layout.enginePath;
    config.homeDir = layout.homeDir;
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

void initialiseGpgme()
{
    // GPGME refuses to work until its version has been checked once.
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        adoptEngines();
        gpgme_set_global_flag("disable-gpgconf", "1");
        gpgme_check_version(nullptr);
    });
}

void Cancellation::cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
#if !VELMORA_LINUX_WATCH
    // With the engine watch the operation's own loop looks at the flag and ends its engine.
    if (m_ctx)
        gpgme_cancel_async(m_ctx);
#endif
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
    // Binary packets start with a byte whose top bit is set; armor with a dash.
    if (sink->armorBinary && sink->form == LimitedSink::Form::Unknown && size > 0)
        sink->form = (*static_cast<const unsigned char *>(buffer) & 0x80) ? LimitedSink::Form::Binary
                                                                          : LimitedSink::Form::Armored;
    const bool armoring = sink->form == LimitedSink::Form::Binary;
    const qint64 added = armoring ? ArmorWriter::addedSize(qint64(size)) + ArmorWriter::finishSize : qint64(size);
    if (sink->bytes.size() + added > sink->limit) {
        sink->exceeded = true;
        errno = EFBIG;
        return -1;
    }
    // Growth by doubling could reserve twice the limit just before reaching it.
    const qint64 needed = sink->bytes.size() + added;
    if (needed > sink->bytes.capacity()) {
        const qsizetype capacity = qsizetype(qMin(sink->limit, qMax(needed, qint64(sink->bytes.capacity()) * 2)));
        if (sink->secret) {
            QByteArray grown;
            grown.reserve(capacity);
            grown.append(sink->bytes);
            if (sink->bytes.isDetached())
                sink->bytes.fill('\0');
            sink->bytes.swap(grown);
        } else {
            sink->bytes.reserve(capacity);
        }
    }
    if (armoring)
        sink->armor.add(sink->bytes, QByteArrayView(static_cast<const char *>(buffer), qsizetype(size)));
    else
        sink->bytes.append(static_cast<const char *>(buffer), qsizetype(size));
    if (sink->written && *sink->written)
        (*sink->written)(sink->bytes);
    return ssize_t(size);
}

} // namespace

Q_NEVER_INLINE void wipeStackBelow()
{
    // Well beyond GPGME's reading buffer and the calls above it.
    volatile char area[64 * 1024];
    for (size_t i = 0; i < sizeof area; ++i)
        area[i] = 0;
}

gpgme_error_t engineUnusable(const RunOptions &options)
{
    return gpgme_err_make(GPG_ERR_SOURCE_GPGME,
                          options.engine.enginePath.isEmpty() ? GPG_ERR_GENERAL : GPG_ERR_INV_ENGINE);
}

namespace {

// New contexts copy GPGME's default engine settings without running the engine again, while
// setting them per context runs "gpg --version" every time.
// With holder, also a new context with those defaults, made under the same lock.
gpgme_error_t setEngineDefaults(const EngineConfig &config, GpgmeContext *holder = nullptr)
{
    initialiseGpgme();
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
    if (!holder)
        return 0;
    gpgme_ctx_t raw = nullptr;
    const gpgme_error_t err = gpgme_new(&raw);
    holder->reset(raw);
    return err;
}

gpgme_error_t newConfiguredContext(GpgmeContext &holder, const EngineConfig &config)
{
    return setEngineDefaults(config, &holder);
}

// The survey's thread makes the first engine checked usable GPGME's default as soon as the survey
// is done: a thread started for it later waits for a core while the window is built.
struct SurveyHandover
{
    std::mutex mutex;
    std::condition_variable given;
    // The survey's thread still takes an engine.
    bool open = false;
    bool handed = false;
    // Copies of their own rather than Qt's shared strings: the thread checker cannot follow Qt's
    // reference counts into a thread that was running before the strings were made.
    bool usable = false;
    std::string enginePath;
    std::string homeDir;
};

SurveyHandover &surveyHandover()
{
    // Never destroyed: the survey's detached thread may still wait on it while the process ends.
    static auto *handover = new SurveyHandover;
    return *handover;
}

} // namespace

void startEngineSurvey()
{
    static std::once_flag started;
    std::call_once(started, [] {
        initialiseGpgme();
        SurveyHandover &handover = surveyHandover();
        {
            std::lock_guard<std::mutex> lock(handover.mutex);
            handover.open = true;
        }
        // GPGME holds its engine lock for the whole survey: a context made meanwhile waits for it.
        std::thread([&handover] {
            gpgme_engine_info_t info = nullptr;
            gpgme_get_engine_info(&info);
            // The survey is done and GPGME's lock free: an engine that never comes leaves only
            // this thread waiting.
            std::unique_lock<std::mutex> lock(handover.mutex);
            handover.given.wait(lock, [&handover] { return handover.handed; });
            handover.open = false;
            if (!handover.usable)
                return;
            EngineConfig engine;
            engine.engineUsable = true;
            engine.enginePath = QString::fromStdString(handover.enginePath);
            engine.homeDir = QString::fromStdString(handover.homeDir);
            lock.unlock();
            setEngineDefaults(engine);
        }).detach();
    });
}

void prepareEngineDefaults(const EngineConfig &engine)
{
    {
        SurveyHandover &handover = surveyHandover();
        std::lock_guard<std::mutex> lock(handover.mutex);
        if (handover.open && !handover.handed) {
            // Also an unusable one: the survey's thread need not wait any longer.
            handover.handed = true;
            handover.usable = engine.engineUsable;
            handover.enginePath = engine.enginePath.toStdString();
            handover.homeDir = engine.homeDir.toStdString();
            handover.given.notify_one();
            return;
        }
    }
    if (!engine.engineUsable)
        return;
    std::thread([engine] { setEngineDefaults(engine); }).detach();
}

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
    m_statusHandlers.push_back(std::move(handler));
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
    for (const StatusHandler &handler : self->m_statusHandlers) {
        if (const gpgme_error_t err = handler(keyword, args))
            return err;
    }
    return 0;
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

StatusSeen::StatusSeen(OperationContext &ctx, const char *keyword) : keyword(keyword)
{
    ctx.setStatusHandler([this](const char *line, const char *) -> gpgme_error_t {
        // GPGME ends with an empty line of its own where the engine's lines end.
        if (line && (this->keyword ? !std::strcmp(line, this->keyword) : *line != '\0'))
            seen = true;
        return 0;
    });
}

gpgme_error_t newInputData(GpgmeData &data, const QByteArray &bytes)
{
    const gpgme_error_t err = gpgme_data_new_from_mem(out(data), bytes.constData(), size_t(bytes.size()), 0);
    if (!err)
        useInputBuffers(data);
    return err;
}

namespace {

// The next piece for reader, made where it is not yet; false after the last.
bool pieceAt(InputReader &reader)
{
    Input::Pieces &pieces = *reader.pieces;
    while (reader.piece >= pieces.made.size()) {
        if (pieces.ended)
            return false;
        QByteArray next = pieces.next ? pieces.next() : QByteArray();
        if (next.isEmpty()) {
            pieces.ended = true;
            // What made the pieces (a text many times their size) is no longer needed.
            pieces.next = nullptr;
            return false;
        }
        pieces.made.push_back(std::move(next));
    }
    return true;
}

ssize_t piecesRead(void *handle, void *buffer, size_t size)
{
    auto *reader = static_cast<InputReader *>(handle);
    size_t done = 0;
    // Pieces already made fill the buffer; a new one is made only for an empty buffer.
    while (done < size && (done == 0 || reader->piece < reader->pieces->made.size()) && pieceAt(*reader)) {
        const QByteArray &piece = reader->pieces->made[reader->piece];
        const size_t n = qMin(size - done, size_t(piece.size() - reader->offset));
        std::memcpy(static_cast<char *>(buffer) + done, piece.constData() + reader->offset, n);
        done += n;
        reader->offset += qsizetype(n);
        if (reader->offset == piece.size()) {
            ++reader->piece;
            reader->offset = 0;
        }
    }
    return ssize_t(done);
}

off_t piecesSeek(void *handle, off_t offset, int whence)
{
    auto *reader = static_cast<InputReader *>(handle);
    // From the start only (a run of the engine asked again): the end may not be made yet.
    if (whence != SEEK_SET || offset != 0) {
        errno = ESPIPE;
        return -1;
    }
    reader->piece = 0;
    reader->offset = 0;
    return 0;
}

} // namespace

gpgme_error_t newInputData(GpgmeData &data, const Input &input, InputReader &reader)
{
    if (!input.inPieces())
        return newInputData(data, input.bytes());
    reader = InputReader{input.pieces(), 0, 0};
    static gpgme_data_cbs callbacks = {&piecesRead, nullptr, &piecesSeek, nullptr};
    gpgme_error_t err = gpgme_data_new_from_cbs(out(data), &callbacks, &reader);
    if (!err) {
        useInputBuffers(data);
        err = gpgme_data_set_flag(data.get(), "size-hint", QByteArray::number(input.sizeHint()).constData());
    }
    return err;
}

Input::Input(std::function<QByteArray()> next, qint64 sizeHint, qint64 sizeBound) : m_pieces(std::make_shared<Pieces>())
{
    m_pieces->next = std::move(next);
    m_pieces->sizeHint = sizeHint;
    m_pieces->sizeBound = sizeBound;
}

gpgme_error_t newOutputData(GpgmeData &data, LimitedSink &sink)
{
    static gpgme_data_cbs callbacks = {nullptr, &sinkWrite, nullptr, nullptr};
    return gpgme_data_new_from_cbs(out(data), &callbacks, &sink);
}

namespace {

// Whether the keyring's gpg.conf puts header lines into the engine's armor ("comment",
// "emit-version"), which only the engine's own armor carries; the last word on each counts.
bool wantsArmorHeaders(const QString &homeDir)
{
    QFile conf(homeDir + QLatin1String("/gpg.conf"));
    if (homeDir.isEmpty() || !conf.open(QIODevice::ReadOnly))
        return false;
    bool comment = false;
    bool version = false;
    for (const QByteArray &raw : conf.readAll().split('\n')) {
        const QByteArray line = raw.simplified();
        const qsizetype space = line.indexOf(' ');
        const QByteArray word = space < 0 ? line : line.first(space);
        if (word == "comment")
            comment = space > 0;
        else if (word == "no-comments")
            comment = false;
        else if (word == "emit-version")
            version = true;
        else if (word == "no-emit-version")
            version = false;
    }
    return comment || version;
}

} // namespace

void armorOutput(OperationContext &ctx, LimitedSink &sink)
{
    if (wantsArmorHeaders(ctx.options().engine.homeDir))
        return;
    gpgme_set_armor(ctx.get(), 0);
    sink.armorBinary = true;
}

void finishArmor(LimitedSink &sink)
{
    if (sink.form == LimitedSink::Form::Binary && !sink.exceeded)
        sink.armor.finish(sink.bytes);
}

GpgmeKey findKey(OperationContext &ctx, const QString &id, bool secret)
{
    GpgmeKey found;
    const QByteArray pattern = id.toUtf8();
    runKeyListing(
        ctx, [&] { return gpgme_op_keylist_start(ctx.get(), pattern.constData(), secret ? 1 : 0); },
        [&](GpgmeKey key) {
            if (!found)
                found = std::move(key);
        });
    return found;
}

namespace {

// A key id or fingerprint as the engine writes it: upper case, without 0x.
QString plainHexId(const QString &id)
{
    QString hex = id.trimmed().toUpper();
    if (hex.startsWith(QLatin1String("0X")))
        hex.remove(0, 2);
    return hex;
}

// Whether id (a key id or fingerprint, as plainHexId() gives it) names key or one of its subkeys.
bool names(const QByteArray &id, gpgme_key_t key)
{
    for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next) {
        const QByteArray fpr = QByteArray(sub->fpr ? sub->fpr : "").toUpper();
        if (!fpr.isEmpty() && fpr.endsWith(id) && (id.size() == 8 || id.size() == 16 || id.size() == fpr.size()))
            return true;
    }
    return false;
}

} // namespace

std::vector<GpgmeKey> findKeys(OperationContext &ctx, const QStringList &ids)
{
    std::vector<GpgmeKey> found(size_t(ids.size()));
    std::vector<QByteArray> patterns;
    for (const QString &id : ids)
        patterns.push_back(id.toUtf8());
    std::vector<const char *> array;
    for (const QByteArray &pattern : patterns)
        array.push_back(pattern.constData());
    array.push_back(nullptr);
    std::vector<QByteArray> wanted;
    for (const QString &id : ids)
        wanted.push_back(plainHexId(id).toLatin1());
    const gpgme_error_t err = runKeyListing(
        ctx, [&] { return gpgme_op_keylist_ext_start(ctx.get(), array.data(), 0, 0); },
        [&](GpgmeKey key) {
            for (size_t i = 0; i < wanted.size(); ++i) {
                if (!found[i] && names(wanted[i], key.get())) {
                    gpgme_key_ref(key.get());
                    found[i].reset(key.get());
                }
            }
        });
    if (err)
        return found;
    // Names, mail addresses and whatever else the engine takes as a pattern: one at a time.
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i])
            found[i] = findKey(ctx, ids.at(qsizetype(i)));
    }
    return found;
}

bool recipientKeys(OperationContext &ctx, const QStringList &keyIds, EncryptResult &result, std::vector<GpgmeKey> &keys,
                   std::vector<gpgme_key_t> &recipients)
{
    keys = findKeys(ctx, keyIds);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i]) {
            // A gap would end the recipient array there and drop every later recipient.
            const QString &id = keyIds.at(qsizetype(i));
            result.error = ctx.finish(gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_PUBKEY));
            result.invalidRecipients.append(id);
            result.detail = QStringLiteral("no key for ") + id;
            return false;
        }
    }
    recipients.clear();
    recipients.reserve(keys.size() + 1);
    for (const GpgmeKey &key : keys)
        recipients.push_back(key.get());
    recipients.push_back(nullptr);
    return true;
}

qint64 armoredOutputLimit(const RunOptions &options, qint64 inputSize)
{
    return qMax(options.outputLimit, inputSize * 2 + 65536);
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

namespace {

using SharedKey = std::shared_ptr<std::remove_pointer_t<gpgme_key_t>>;

// Signing keys by keyring and by the id or fingerprint they were asked for. GPGME tells the
// engine no more of a signer than its key id, and the engine finds the secret key itself; so a
// key seen before spares the listing that would look it up, a third of a large text's signing.
struct SignerCache
{
    std::mutex mutex;
    QHash<QString, QHash<QString, SharedKey>> byKeyring;
};

SignerCache &signerCache()
{
    static SignerCache cache;
    return cache;
}

SharedKey knownSigner(const EngineConfig &engine, const QString &signer)
{
    SignerCache &cache = signerCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.byKeyring.value(engine.homeDir).value(plainHexId(signer));
}

void rememberSigner(const EngineConfig &engine, const QString &signer, GpgmeKey key)
{
    const SharedKey shared(std::move(key));
    SignerCache &cache = signerCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    cache.byKeyring[engine.homeDir].insert(plainHexId(signer), shared);
}

} // namespace

bool addSigner(OperationContext &ctx, const QString &signer, OperationResult &result)
{
    GpgmeKey key = findKey(ctx, signer, true);
    if (!key) {
        result.error = ctx.finish(gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_SECKEY));
        result.detail = QStringLiteral("no secret key for ") + signer;
        return false;
    }
    result.error = gpgme_signers_add(ctx.get(), key.get());
    if (!result.error)
        rememberSigner(ctx.options().engine, signer, std::move(key));
    return !result.error;
}

bool addKnownSigner(OperationContext &ctx, const QString &signer, OperationResult &result, bool *known)
{
    const SharedKey key = knownSigner(ctx.options().engine, signer);
    *known = key && !gpgme_signers_add(ctx.get(), key.get());
    return *known || addSigner(ctx, signer, result);
}

void forgetSigner(const EngineConfig &engine, const QString &signer)
{
    SignerCache &cache = signerCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    auto keyring = cache.byKeyring.find(engine.homeDir);
    if (keyring != cache.byKeyring.end())
        keyring->remove(plainHexId(signer));
}

void rememberListedSigners(const EngineConfig &engine, std::vector<GpgmeKey> keys)
{
    QHash<QString, SharedKey> listed;
    for (GpgmeKey &key : keys) {
        if (!key->fpr)
            continue;
        const QString fingerprint = plainHexId(fromEngine(key->fpr));
        listed.insert(fingerprint, SharedKey(std::move(key)));
    }
    SignerCache &cache = signerCache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    cache.byKeyring.insert(engine.homeDir, listed);
}

} // namespace velmora
