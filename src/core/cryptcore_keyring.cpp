#include "armor.h"
#include "cryptcore_p.h"
#include "filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace velmora {

QString configTool(const EngineConfig &engine)
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("/gpgconf.exe");
#else
    const QString name = QStringLiteral("/gpgconf");
#endif
    // The engine's own, as a packaged folder holds it, or the one beside where a link to the
    // engine leads; else one on PATH.
    const QFileInfo file(engine.enginePath);
    for (const QString &folder : {file.absolutePath(), file.canonicalPath()}) {
        const QFileInfo beside(folder + name);
        if (!engine.enginePath.isEmpty() && !folder.isEmpty() && beside.isFile() && beside.isExecutable())
            return beside.filePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("gpgconf"));
}

namespace {

// The agent's socket for the keyring, as the configuration tool names it; empty when the tool
// cannot say. GPGME's own question would run the tool twice, once for its version.
QByteArray agentSocket(const QString &gpgconf, const EngineConfig &engine)
{
    if (gpgconf.isEmpty())
        return QByteArray();
    QProcess tool;
    tool.start(
        gpgconf,
        {QStringLiteral("--homedir"), engine.homeDir, QStringLiteral("--list-dirs"), QStringLiteral("agent-socket")},
        QIODevice::ReadOnly);
    if (!tool.waitForFinished(5000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        tool.kill();
        tool.waitForFinished(1000);
        return QByteArray();
    }
    // Asked by name, the tool writes the path as it is, without its usual escapes.
    const QByteArray output = tool.readAllStandardOutput();
    return output.left(output.indexOf('\n'));
}

// The agent's socket for the keyring; empty when the tool cannot say. The socket's place only
// changes with the keyring's path: asked once per path (a caller that comes while the tool runs
// waits for its answer), and a tool that cannot say is not asked again.
QByteArray keyringAgentSocket(const EngineConfig &engine, const QString &gpgconf)
{
    struct Sockets
    {
        std::mutex mutex;
        std::condition_variable answered;
        // Unset while the tool runs. Copies of their own rather than Qt's shared strings: the
        // thread checker cannot follow Qt's reference counts between threads already running.
        QHash<QString, std::optional<std::string>> byKeyring;
    };
    // Never destroyed: a detached lookup may still be filling it in while the process ends.
    static auto *sockets = new Sockets;
    std::unique_lock<std::mutex> lock(sockets->mutex);
    if (!sockets->byKeyring.contains(engine.homeDir)) {
        sockets->byKeyring.insert(engine.homeDir, std::nullopt);
        lock.unlock();
        const QByteArray socket = agentSocket(gpgconf, engine);
        lock.lock();
        sockets->byKeyring.insert(engine.homeDir, socket.toStdString());
        sockets->answered.notify_all();
        return socket;
    }
    sockets->answered.wait(lock, [&] { return sockets->byKeyring.value(engine.homeDir).has_value(); });
    return QByteArray::fromStdString(*sockets->byKeyring.value(engine.homeDir));
}

// The keygrips of every secret key the keyring's agent holds, asked in one question (the
// engine asks once per key). False when the agent does not answer, e.g. it is not running yet.
bool secretKeygrips(const EngineConfig &engine, const QString &gpgconf, QSet<QByteArray> &grips)
{
    const QByteArray socket = keyringAgentSocket(engine, gpgconf);
    if (socket.isEmpty())
        return false;
    const gpgme_error_t err = askAssuan(
        socket, "KEYINFO --list", nullptr,
        [](void *hook, const char *line) -> gpg_error_t {
            // "KEYINFO <keygrip> <type> ..."
            static const char keyword[] = "KEYINFO ";
            if (line && !std::strncmp(line, keyword, sizeof keyword - 1)) {
                const char *grip = line + sizeof keyword - 1;
                const char *end = std::strchr(grip, ' ');
                static_cast<QSet<QByteArray> *>(hook)->insert(end ? QByteArray(grip, int(end - grip))
                                                                  : QByteArray(grip));
            }
            return 0;
        },
        &grips);
    if (err) {
        grips.clear();
        return false;
    }
    return true;
}

// Keygrips by subkey fingerprint, for every keyring of the run. The fingerprint is made from the
// key's material as the keygrip is, so a pair once seen never changes; known, it spares the engine
// working out every keygrip again on each listing, which costs it a third of the listing's time.
struct KeygripCache
{
    std::mutex mutex;
    QHash<QByteArray, QByteArray> grips;
    // The keyrings whose kept keygrips have been read.
    QSet<QString> read;
};

KeygripCache &keygripCache()
{
    static KeygripCache cache;
    return cache;
}

// The keygrips of the keyring's subkeys as the last run that learned new ones left them: the
// first listing of a run is the one the user waits for, at the start.
QString keptKeygripsFile(const EngineConfig &engine)
{
    return engine.homeDir + QStringLiteral("/velmora-keygrips");
}

bool isUpperHex(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(),
                                          [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Adds the keyring's kept keygrips to the cache, once a run. Lines that are not a subkey's
// fingerprint and a keygrip are passed over: such a key is asked of the engine again.
void readKeptKeygrips(const EngineConfig &engine)
{
    KeygripCache &cache = keygripCache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.read.contains(engine.homeDir))
            return;
        cache.read.insert(engine.homeDir);
    }
    QFile file(keptKeygripsFile(engine));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A line is 82 bytes (106 for a v5 key): this is room for a hundred thousand subkeys.
    const QByteArray kept = file.read(16 * 1024 * 1024);
    QHash<QByteArray, QByteArray> grips;
    for (const QByteArray &line : kept.split('\n')) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray fingerprint = line.left(space);
        const QByteArray grip = line.mid(space + 1);
        if (space > 0 && (fingerprint.size() == 40 || fingerprint.size() == 64) && grip.size() == 40 &&
            isUpperHex(fingerprint) && isUpperHex(grip))
            grips.insert(fingerprint, grip);
    }
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (auto it = grips.cbegin(); it != grips.cend(); ++it) {
        if (!cache.grips.contains(it.key()))
            cache.grips.insert(it.key(), it.value());
    }
}

// Keeps the keygrips of the subkeys just listed for the next run, in place of the old ones.
void keepKeygrips(const EngineConfig &engine, const QList<QByteArray> &subkeys)
{
    QByteArray lines;
    {
        KeygripCache &cache = keygripCache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        lines.reserve(subkeys.size() * 82);
        for (const QByteArray &fingerprint : subkeys) {
            const QByteArray grip = cache.grips.value(fingerprint);
            if (!grip.isEmpty())
                lines += fingerprint + ' ' + grip + '\n';
        }
    }
    // Not kept, the next run asks the engine for them as this one did.
    QString error;
    (void)writeFileAtomically(keptKeygripsFile(engine), lines, false, &error);
}

// A key has its secret part when one of its subkeys' keygrips is among the agent's. *unknown is
// set when a subkey's keygrip is not known (then false may be wrong).
bool holdsSecret(gpgme_key_t key, const QSet<QByteArray> &secretGrips, const QHash<QByteArray, QByteArray> &known,
                 QHash<QByteArray, QByteArray> &learned, bool *unknown)
{
    *unknown = false;
    bool held = false;
    // Every subkey, also after a secret one: each keygrip given is learned and kept.
    for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next) {
        QByteArray grip;
        if (sub->keygrip) {
            grip = QByteArray(sub->keygrip);
            if (sub->fpr)
                learned.insert(QByteArray(sub->fpr), grip);
        } else if (sub->fpr) {
            grip = known.value(QByteArray(sub->fpr));
        }
        if (grip.isEmpty())
            *unknown = true;
        else if (secretGrips.contains(grip))
            held = true;
    }
    return held;
}

// The revocation certificates a back-up carries as the keyring keeps them (GnuPG's own text,
// the armor masked by a colon), for the keys whose secret part the import brought: each goes
// where the keyring keeps the certificates of the keys made in it, unless one is there already.
void keepRevocationCertificates(const EngineConfig &engine, const QByteArray &keyData, const ImportResult &result)
{
    static const QByteArray intro = QByteArrayLiteral("This is a revocation certificate for the OpenPGP key:");
    static const QByteArray begin = QByteArrayLiteral("\n:-----BEGIN PGP PUBLIC KEY BLOCK-----");
    static const QByteArray end = QByteArrayLiteral("-----END PGP PUBLIC KEY BLOCK-----");
    static const QRegularExpression fingerprint(QStringLiteral("^\\s+([0-9A-F]{40}|[0-9A-F]{64})\\s*$"),
                                                QRegularExpression::MultilineOption);
    QSet<QString> ownKeys;
    for (const ImportedKey &key : result.keys) {
        if (!key.result && key.status & GPGME_IMPORT_SECRET)
            ownKeys.insert(key.fingerprint.toUpper());
    }
    for (qsizetype from = keyData.indexOf(intro); from >= 0 && !ownKeys.isEmpty();
         from = keyData.indexOf(intro, from + 1)) {
        const qsizetype armor = keyData.indexOf(begin, from);
        const qsizetype to = armor >= 0 ? keyData.indexOf(end, armor) : -1;
        if (to < 0)
            return;
        const QByteArray certificate = keyData.mid(from, to + end.size() - from) + '\n';
        const QRegularExpressionMatch match = fingerprint.match(QString::fromLatin1(keyData.mid(from, armor - from)));
        const QString fpr = match.hasMatch() ? match.captured(1) : QString();
        if (!ownKeys.remove(fpr))
            continue;
        const QString dir = engine.homeDir + QStringLiteral("/openpgp-revocs.d");
        const QString file = dir + QLatin1Char('/') + fpr + QStringLiteral(".rev");
        if (QFile::exists(file) || !QDir().mkpath(dir))
            continue;
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Not kept, the key is as one made elsewhere: it has no certificate here.
        QString error;
        const bool kept = writeFileAtomically(file, certificate, true, &error);
        Q_UNUSED(kept);
    }
}

} // namespace

void startAgentSocketLookup(const EngineConfig &engine)
{
    const QFileInfo file(engine.enginePath);
    if (!file.isFile() || !file.isExecutable())
        return;
    std::thread([engine] { keyringAgentSocket(engine, configTool(engine)); }).detach();
}

void flushAgentPassphrases(const EngineConfig &engine, gpgme_key_t key)
{
    if (!engine.engineUsable)
        return;
    const QByteArray socket = keyringAgentSocket(engine, configTool(engine));
    if (socket.isEmpty())
        return;
    // The agent keeps a key's passphrase under the keygrip of the part it unlocks. Forgetting
    // those spares the reload below, after which the agent times its key protection anew: about
    // 0.75 s more for the next password it protects, a password change's.
    QList<QByteArray> commands;
    for (gpgme_subkey_t sub = key ? key->subkeys : nullptr; sub; sub = sub->next) {
        if (!sub->keygrip || !*sub->keygrip) {
            commands.clear();
            break;
        }
        commands << QByteArrayLiteral("CLEAR_PASSPHRASE --mode=normal ") + sub->keygrip;
    }
    // As on SIGHUP: the agent drops every cached passphrase and reads its configuration again.
    if (commands.isEmpty())
        commands << QByteArrayLiteral("RELOADAGENT");
    // An agent that is not running holds none, and the connection fails.
    for (const QByteArray &command : std::as_const(commands)) {
        if (askAssuan(socket, command.constData(), nullptr, nullptr, nullptr))
            return;
    }
}

KeyListResult listKeys(const RunOptions &options)
{
    KeyListResult result;
    // One listing: the secret parts come from the agent's list of keys, matched by keygrip, or
    // where the agent cannot be asked yet, from the engine in the same run. The agent is asked
    // while the engine is made ready.
    QSet<QByteArray> grips;
    bool haveGrips = false;
    std::thread agent;
    if (options.engine.engineUsable) {
        const QString gpgconf = configTool(options.engine);
        agent = std::thread([&, gpgconf] {
            readKeptKeygrips(options.engine);
            haveGrips = secretKeygrips(options.engine, gpgconf, grips);
        });
    }
    OperationContext ctx(options);
    if (agent.joinable())
        agent.join();
    if ((result.error = ctx.error()))
        return result;

    QHash<QByteArray, QByteArray> known;
    {
        KeygripCache &cache = keygripCache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        known = cache.grips;
    }
    QHash<QByteArray, QByteArray> learned;
    // Keys whose keygrips were not known yet: row index by fingerprint.
    QHash<QByteArray, int> unknownKeys;
    std::vector<GpgmeKey> secretKeys;
    ListedSubkeys subkeys;
    // Every subkey's fingerprint, for the keygrips kept for the next run.
    QList<QByteArray> subkeyFingerprints;
    gpgme_keylist_mode_t mode = GPGME_KEYLIST_MODE_LOCAL;
    if (!haveGrips)
        mode |= GPGME_KEYLIST_MODE_WITH_SECRET;
    else if (known.isEmpty())
        mode |= GPGME_KEYLIST_MODE_WITH_KEYGRIP;
    gpgme_set_keylist_mode(ctx.get(), mode);
    result.error = ctx.finish(runKeyListing(
        ctx, [&] { return gpgme_op_keylist_start(ctx.get(), nullptr, 0); },
        [&](GpgmeKey key) {
            if (!key->subkeys)
                return;
            subkeys.add(key.get());
            for (gpgme_subkey_t sub = key->subkeys; sub; sub = sub->next) {
                if (sub->fpr)
                    subkeyFingerprints.append(QByteArray(sub->fpr));
            }
            KeyRecord info;
            info.keyId = fromEngine(key->subkeys->keyid);
            if (key->uids) {
                info.name = fromEngine(key->uids->name);
                info.email = fromEngine(key->uids->email);
                info.validity = key->uids->validity;
            }
            if (const gpgme_user_id_t vouched = vouchedUserId(key.get())) {
                info.vouchedName = fromEngine(vouched->name);
                info.vouchedEmail = fromEngine(vouched->email);
            }
            for (gpgme_user_id_t uid = key->uids; uid; uid = uid->next) {
                if (!uid->revoked)
                    ++info.activeUserIds;
            }
            info.fingerprint = fromEngine(key->fpr ? key->fpr : key->subkeys->fpr);
            // The engine sets the key's capability only for a subkey usable now.
            info.canEncrypt = key->can_encrypt;
            info.revoked = key->revoked;
            info.expired = key->expired;
            info.disabled = key->disabled;
            info.invalid = key->invalid;
            if (key->subkeys->expires > 0)
                info.expires = QDateTime::fromSecsSinceEpoch(key->subkeys->expires, Qt::UTC);
            if (haveGrips) {
                bool unknown = false;
                info.hasSecretKey = holdsSecret(key.get(), grips, known, learned, &unknown);
                if (!info.hasSecretKey && unknown && key->fpr)
                    unknownKeys.insert(QByteArray(key->fpr), int(result.keys.size()));
            } else {
                for (gpgme_subkey_t sub = key->subkeys; sub && !info.hasSecretKey; sub = sub->next)
                    info.hasSecretKey = sub->secret;
            }
            result.keys.append(info);
            if (info.hasSecretKey)
                secretKeys.push_back(std::move(key));
        }));
    if (result.error)
        return result;
    rememberListedSubkeys(options.engine, std::move(subkeys));

    // Keys new to this run: the engine works out their keygrips, in a listing of them alone
    // (of all keys when they are too many to name on a command line).
    if (!unknownKeys.isEmpty()) {
        QList<QByteArray> names = unknownKeys.keys();
        std::vector<const char *> patterns;
        if (names.size() <= 200) {
            for (const QByteArray &name : std::as_const(names))
                patterns.push_back(name.constData());
        }
        patterns.push_back(nullptr);
        gpgme_set_keylist_mode(ctx.get(), GPGME_KEYLIST_MODE_LOCAL | GPGME_KEYLIST_MODE_WITH_KEYGRIP);
        const gpgme_error_t gripError = ctx.finish(runKeyListing(
            ctx,
            [&] {
                return gpgme_op_keylist_ext_start(ctx.get(), patterns.size() > 1 ? patterns.data() : nullptr, 0, 0);
            },
            [&](GpgmeKey key) {
                const int row = key->fpr ? unknownKeys.value(QByteArray(key->fpr), -1) : -1;
                bool unknown = false;
                if (holdsSecret(key.get(), grips, known, learned, &unknown) && row >= 0) {
                    result.keys[row].hasSecretKey = true;
                    secretKeys.push_back(std::move(key));
                }
            }));
        // A cancelled or failed second listing would mark secret keys as public ones.
        if (gripError) {
            result.error = gripError;
            return result;
        }
    }
    if (!learned.isEmpty()) {
        {
            KeygripCache &cache = keygripCache();
            std::lock_guard<std::mutex> lock(cache.mutex);
            cache.grips.insert(learned);
        }
        keepKeygrips(options.engine, subkeyFingerprints);
    }
    rememberListedSigners(options.engine, std::move(secretKeys));
    return result;
}

namespace {

struct KeyState
{
    bool secret = false;
    bool expired = false;
    bool revoked = false;
};

// Every key of the keyring by fingerprint (or those of fingerprints, when given), with its secret
// part unless withSecret is false; false when the listing failed.
bool keyringState(OperationContext &ctx, QHash<QString, KeyState> &keys, bool withSecret = true,
                  const QStringList &fingerprints = QStringList())
{
    keys.clear();
    // More than a command line should hold: all keys.
    QList<QByteArray> names;
    for (const QString &fpr : fingerprints)
        names.append(fpr.toLatin1());
    if (names.size() > 200)
        names.clear();
    std::vector<const char *> patterns;
    for (const QByteArray &name : std::as_const(names))
        patterns.push_back(name.constData());
    patterns.push_back(nullptr);
    for (const int secret : {0, 1}) {
        if (secret && !withSecret)
            break;
        const gpgme_error_t err = runKeyListing(
            ctx,
            [&] {
                return gpgme_op_keylist_ext_start(ctx.get(), patterns.size() > 1 ? patterns.data() : nullptr, secret,
                                                  0);
            },
            [&](GpgmeKey key) {
                if (!key->fpr)
                    return;
                KeyState &state = keys[fromEngine(key->fpr)];
                if (secret) {
                    state.secret = true;
                } else {
                    state.expired = key->expired;
                    state.revoked = key->revoked;
                }
            });
        if (err)
            return false;
    }
    return true;
}

// What the engine wrote about the last operation besides its status lines.
struct EngineWords
{
    // Its first complaint ("packet(13) too large"); empty when it gave none.
    QString complaint;
    // It stopped reading ("import from '[stdin]' failed: Invalid keyring"), while GPGME may
    // report a broken pipe or nothing at all.
    bool gaveUp = false;
};

EngineWords engineWords(gpgme_ctx_t ctx)
{
    EngineWords words;
    GpgmeData log;
    if (gpgme_data_new(out(log)) || gpgme_op_getauditlog(ctx, log.get(), GPGME_AUDITLOG_DIAG))
        return words;
    gpgme_data_seek(log.get(), 0, SEEK_SET);
    QByteArray text;
    char buffer[4096];
    gpgme_ssize_t n;
    while (text.size() < 65536 && (n = gpgme_data_read(log.get(), buffer, sizeof buffer)) > 0)
        text.append(buffer, qsizetype(n));
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        const QByteArray said = line.mid(colon + 2);
        if (said.startsWith("import from ") && said.contains(" failed: "))
            words.gaveUp = true;
        // Progress and totals, not causes.
        if (!words.complaint.isEmpty() || said.startsWith("key ") || said.startsWith("Total number") ||
            said.contains(" created") || said.startsWith(" ") || said.contains(": "))
            continue;
        words.complaint = displaySafe(fromEngine(said.constData()));
    }
    return words;
}

} // namespace

ImportResult importKeys(const RunOptions &options, const QByteArray &keyData)
{
    GpgmeData data;
    ImportResult result;
    const QByteArray input = withArmorChecksums(keyData);
    if ((result.error = newInputData(data, input)))
        return result;
    result = runImport(
        options, [&](gpgme_ctx_t ctx) { return gpgme_op_import_start(ctx, data.get()); },
        [&] { return gpgme_data_seek(data.get(), 0, SEEK_CUR) < off_t(input.size()); });
    if (result.ok())
        keepRevocationCertificates(options.engine, keyData, result);
    return result;
}

namespace {

// A failed or cancelled import with the keys it left in the keyring, in order: partial when any.
ImportResult leftBehind(ImportResult result)
{
    std::sort(result.keys.begin(), result.keys.end(),
              [](const ImportedKey &a, const ImportedKey &b) { return a.fingerprint < b.fingerprint; });
    result.partial = !result.keys.isEmpty();
    return result;
}

} // namespace

ImportResult runImport(const RunOptions &options, const std::function<gpgme_error_t(gpgme_ctx_t)> &start,
                       const std::function<bool()> &inputUnread, bool publicOnly, const QStringList &fingerprints,
                       const QHash<QString, ReadKeyState> &read)
{
    ImportResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;

    // The engine ends every import with IMPORT_RES; GPGME reports one that died before as a
    // success with nothing imported. Each key it has written it names at once in an IMPORT_OK
    // line ("REASON FINGERPRINT"), even in a run that fails later.
    bool finished = false;
    QHash<QString, unsigned> written;
    ctx.setStatusHandler([&finished, &written](const char *keyword, const char *args) -> gpgme_error_t {
        if (!keyword)
            return 0;
        if (!std::strcmp(keyword, "IMPORT_RES")) {
            finished = true;
        } else if (!std::strcmp(keyword, "IMPORT_OK") && args) {
            const QList<QByteArray> f = QByteArray(args).split(' ');
            if (f.size() >= 2)
                written.insert(QString::fromLatin1(f.at(1)).toUpper(), f.at(0).toUInt());
        }
        return 0;
    });

    // Public keys that a preview read from these very packets: what a failed or cancelled import
    // left is what the engine said it wrote, and no listing of the keyring need come first.
    const bool allRead = publicOnly && !fingerprints.isEmpty() &&
                         std::all_of(fingerprints.cbegin(), fingerprints.cend(),
                                     [&read](const QString &fpr) { return read.contains(fpr); });
    // Otherwise what the keyring holds before, to tell what a failed or cancelled import left in it.
    QHash<QString, KeyState> before;
    if (!allRead && !keyringState(ctx, before, !publicOnly, fingerprints)) {
        result.error = ctx.finish(gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_GENERAL));
        return result;
    }
    result.error = ctx.finish(runWithLargePipes(ctx, [&] { return start(ctx.get()); }));
    if (!result.error && !finished) {
        result.error = ctx.finish(gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_EPIPE));
        result.detail = QStringLiteral("The engine ended before the import was done.");
    }
    if (!result.cancelled()) {
        // An engine that gave up on the data stops reading it; GPGME then reports a broken pipe,
        // or nothing at all once the engine had said goodbye.
        const bool unread = inputUnread();
        const EngineWords words = engineWords(ctx.get());
        if (!result.error && (words.gaveUp || unread))
            result.error = gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_INV_KEYRING);
        if (result.error && !words.complaint.isEmpty())
            result.detail = words.complaint;
        else if (unread)
            result.detail = QStringLiteral("The engine stopped reading the keys before their end; what follows that "
                                           "point was not imported.");
    }

    // A whole import of known keys need not be listed again where each key's state is known: one
    // it added is as its packets read, one it left unchanged as it was.
    const gpgme_import_result_t r = result.error ? nullptr : gpgme_op_import_result(ctx.get());
    bool listAfter = !r || fingerprints.isEmpty();
    for (gpgme_import_status_t s = r ? r->imports : nullptr; s && !listAfter; s = s->next) {
        const QString fingerprint = fromEngine(s->fpr);
        listAfter = !s->result && !(s->status == GPGME_IMPORT_NEW && read.contains(fingerprint)) &&
                    !(s->status == 0 && before.contains(fingerprint));
    }
    if (result.error && allRead) {
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            if (!(it.value() & GPGME_IMPORT_NEW) || !read.contains(it.key()))
                continue;
            const ReadKeyState known = read.value(it.key());
            result.keys.append({it.key(), 0, GPGME_IMPORT_NEW, known.expired, known.revoked});
            ++result.imported;
        }
        return leftBehind(std::move(result));
    }
    QHash<QString, KeyState> after;
    bool listed = false;
    if (listAfter) {
        // A fresh context: a cancelled one would end the listing as well.
        RunOptions quiet = options;
        quiet.cancel = nullptr;
        quiet.passphrase = nullptr;
        quiet.progress = nullptr;
        OperationContext listing(quiet);
        listed = !listing.error() && keyringState(listing, after, !publicOnly, fingerprints);
    }
    if (result.error) {
        if (!listed)
            return result;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const auto old = before.constFind(it.key());
            const bool newKey = old == before.cend();
            const bool newSecret = it->secret && (newKey || !old->secret);
            if (!newKey && !newSecret)
                continue;
            ImportedKey key;
            key.fingerprint = it.key();
            key.status = (newKey ? GPGME_IMPORT_NEW : 0) | (newSecret ? GPGME_IMPORT_SECRET : 0);
            key.expired = it->expired;
            key.revoked = it->revoked;
            result.keys.append(key);
            result.imported += newKey ? 1 : 0;
            result.secretImported += newSecret ? 1 : 0;
        }
        return leftBehind(std::move(result));
    }
    if (!r)
        return result;
    result.considered = r->considered;
    result.noUserId = r->no_user_id;
    result.imported = r->imported;
    result.unchanged = r->unchanged;
    result.newUserIds = r->new_user_ids;
    result.newSubkeys = r->new_sub_keys;
    result.newSignatures = r->new_signatures;
    result.newRevocations = r->new_revocations;
    result.secretRead = r->secret_read;
    result.secretImported = r->secret_imported;
    result.secretUnchanged = r->secret_unchanged;
    result.notImported = r->not_imported;
    result.skippedV3Keys = r->skipped_v3_keys;
    for (gpgme_import_status_t s = r->imports; s; s = s->next) {
        const QString fingerprint = fromEngine(s->fpr);
        KeyState state = after.value(fingerprint);
        if (!listAfter) {
            const ReadKeyState known = read.value(fingerprint);
            state = s->status == GPGME_IMPORT_NEW ? KeyState{false, known.expired, known.revoked}
                                                  : before.value(fingerprint);
        }
        result.keys.append({fingerprint, s->result, s->status, state.expired, state.revoked});
    }
    return result;
}

OperationResult deleteKeys(const RunOptions &options, const QStringList &keyIds)
{
    OperationResult result;
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;

    for (const QString &id : keyIds) {
        const GpgmeKey key = findKey(ctx, id);
        if (!key)
            continue;
        // GnuPG 2.2 deletes nothing in batch mode unless told not to ask.
        const gpgme_error_t err = ctx.finish(runWithLargePipes(ctx, [&] {
            return gpgme_op_delete_ext_start(ctx.get(), key.get(), GPGME_DELETE_ALLOW_SECRET | GPGME_DELETE_FORCE);
        }));
        if (err && !result.error)
            result.error = err;
        if (result.cancelled())
            break;
    }
    return result;
}

} // namespace velmora
