#include "cryptcore_p.h"
#include "cryptnet.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPair>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

const char confName[] = "/dirmngr.conf";

QDateTime engineTime(long seconds)
{
    return seconds > 0 ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC) : QDateTime();
}

// Keyrings whose dirmngr this process may have started, to stop it when the window closes.
QMutex &usedLock()
{
    static QMutex lock;
    return lock;
}

QSet<QString> &usedHomes()
{
    static QSet<QString> homes;
    return homes;
}

void noteDirmngrUsed(const EngineConfig &engine)
{
    QMutexLocker lock(&usedLock());
    usedHomes().insert(engine.homeDir);
}

// Runs the configuration tool on the keyring; its output, or empty with ok false.
QByteArray runConfigTool(const EngineConfig &engine, const QStringList &args, bool *ok)
{
    *ok = false;
    const QString tool = configTool(engine);
    if (tool.isEmpty())
        return QByteArray();
    QProcess process;
    process.start(tool, QStringList{QStringLiteral("--homedir"), engine.homeDir} + args, QIODevice::ReadOnly);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return QByteArray();
    }
    *ok = true;
    return process.readAllStandardOutput();
}

// The keyring's dirmngr socket; asked once per keyring.
QByteArray dirmngrSocket(const EngineConfig &engine)
{
    static QMutex lock;
    static QHash<QString, QByteArray> sockets;
    {
        QMutexLocker locked(&lock);
        const auto it = sockets.constFind(engine.homeDir);
        if (it != sockets.cend())
            return *it;
    }
    bool ok = false;
    const QByteArray output =
        runConfigTool(engine, {QStringLiteral("--list-dirs"), QStringLiteral("dirmngr-socket")}, &ok);
    if (!ok)
        return QByteArray();
    const QByteArray socket = output.left(output.indexOf('\n'));
    QMutexLocker locked(&lock);
    sockets.insert(engine.homeDir, socket);
    return socket;
}

// The armored blocks of data in binary; data itself when it holds none.
QByteArray dearmored(const QByteArray &data)
{
    if (!data.contains("-----BEGIN PGP"))
        return data;
    QByteArray binary;
    bool inBlock = false;
    bool inBody = false;
    QByteArray base64;
    for (const QByteArray &raw : data.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!inBlock) {
            if (line.startsWith("-----BEGIN PGP")) {
                inBlock = true;
                inBody = false;
                base64.clear();
            }
            continue;
        }
        if (line.startsWith("-----END PGP")) {
            binary += QByteArray::fromBase64(base64);
            inBlock = false;
            continue;
        }
        if (!inBody) {
            if (line.isEmpty())
                inBody = true;
            continue;
        }
        // The checksum line ends the data.
        if (line.startsWith('='))
            continue;
        base64 += line;
    }
    return binary;
}

// One transferable public key of a key block: its primary key's fingerprint and its packets.
struct KeyPackets
{
    QString fingerprint;
    QByteArray packets;
};

// Splits binary key data into its public keys. A key that holds a secret part is left out, as is
// everything after a packet that cannot be read.
QList<KeyPackets> splitKeys(const QByteArray &data)
{
    QList<KeyPackets> keys;
    bool secret = false;
    const auto close = [&] {
        if (!keys.isEmpty() && secret)
            keys.removeLast();
        secret = false;
    };
    qsizetype pos = 0;
    const auto byte = [&](qsizetype at) { return quint8(data.at(at)); };
    while (pos < data.size()) {
        const quint8 head = byte(pos);
        if (!(head & 0x80))
            break;
        int tag = 0;
        qint64 length = -1;
        qsizetype bodyStart = 0;
        if (head & 0x40) {
            tag = head & 0x3f;
            if (pos + 1 >= data.size())
                break;
            const quint8 first = byte(pos + 1);
            if (first < 192) {
                length = first;
                bodyStart = pos + 2;
            } else if (first < 224) {
                if (pos + 2 >= data.size())
                    break;
                length = ((first - 192) << 8) + byte(pos + 2) + 192;
                bodyStart = pos + 3;
            } else if (first == 255) {
                if (pos + 5 >= data.size())
                    break;
                length = (qint64(byte(pos + 2)) << 24) | (byte(pos + 3) << 16) | (byte(pos + 4) << 8) | byte(pos + 5);
                bodyStart = pos + 6;
            } else {
                break; // partial lengths have no place in a key
            }
        } else {
            tag = (head >> 2) & 0x0f;
            const int type = head & 0x03;
            const int bytes = type == 0 ? 1 : type == 1 ? 2 : type == 2 ? 4 : 0;
            if (!bytes || pos + bytes >= data.size())
                break;
            length = 0;
            for (int i = 1; i <= bytes; ++i)
                length = (length << 8) | byte(pos + i);
            bodyStart = pos + 1 + bytes;
        }
        if (length < 0 || bodyStart + length > data.size())
            break;
        const qsizetype end = bodyStart + qsizetype(length);
        if (tag == 6 || tag == 5) {
            close();
            KeyPackets key;
            if (tag == 5) {
                secret = true;
            } else if (length > 0 && byte(bodyStart) == 4) {
                QByteArray hashed("\x99", 1);
                hashed.append(char((length >> 8) & 0xff));
                hashed.append(char(length & 0xff));
                hashed.append(data.mid(bodyStart, length));
                key.fingerprint =
                    QString::fromLatin1(QCryptographicHash::hash(hashed, QCryptographicHash::Sha1).toHex().toUpper());
            }
            keys.append(key);
        } else if (tag == 7) {
            secret = true;
        }
        if (!keys.isEmpty())
            keys.last().packets += data.mid(pos, end - pos);
        pos = end;
    }
    close();
    // A key whose version this engine cannot name (no v4 fingerprint) cannot be chosen.
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const KeyPackets &k) { return k.fingerprint.isEmpty(); }),
               keys.end());
    return keys;
}

// The engine's error for a lookup that found nothing: no error.
bool isNotFound(gpgme_error_t err)
{
    const auto code = gpgme_err_code(err);
    return code == GPG_ERR_NOT_FOUND || code == GPG_ERR_NO_DATA || code == GPG_ERR_EOF;
}

struct DirmngrAnswer
{
    gpgme_error_t error = 0;
    QByteArray data;
    QString url; // where dirmngr got it
};

// Sends one command to the keyring's dirmngr and collects the key data it answers with; a
// cancellation ends it at once. Starts dirmngr first when none answers.
DirmngrAnswer askDirmngr(const RunOptions &options, const QByteArray &command)
{
    DirmngrAnswer answer;
    if (!options.engine.engineUsable) {
        answer.error = engineUnusable(options);
        return answer;
    }
    if (options.cancel && options.cancel->isCancelled()) {
        answer.error = gpgme_error(GPG_ERR_CANCELED);
        return answer;
    }
    noteDirmngrUsed(options.engine);
    const QByteArray socket = dirmngrSocket(options.engine);
    if (socket.isEmpty()) {
        answer.error = gpgme_error(GPG_ERR_NO_DIRMNGR);
        return answer;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        answer.data.clear();
        answer.url.clear();
        answer.error = askAssuan(
            socket, command.constData(),
            [](void *hook, const void *data, size_t length) -> gpg_error_t {
                auto *self = static_cast<DirmngrAnswer *>(hook);
                // Keys are kilobytes; a server that sends more than this is not sending keys.
                if (self->data.size() + qsizetype(length) > (qsizetype(1) << 26))
                    return gpgme_error(GPG_ERR_TOO_LARGE);
                self->data.append(static_cast<const char *>(data), qsizetype(length));
                return 0;
            },
            [](void *hook, const char *line) -> gpg_error_t {
                static const char keyword[] = "SOURCE ";
                if (line && !std::strncmp(line, keyword, sizeof keyword - 1))
                    static_cast<DirmngrAnswer *>(hook)->url = fromEngine(line + sizeof keyword - 1);
                return 0;
            },
            &answer, options.cancel);
        // No dirmngr runs yet: the configuration tool starts one, then it is asked again.
        const auto code = gpgme_err_code(answer.error);
        if (attempt == 0 && (code == GPG_ERR_ASS_CONNECT_FAILED || code == GPG_ERR_ECONNREFUSED ||
                             code == GPG_ERR_ENOENT || code == GPG_ERR_NO_DIRMNGR)) {
            bool ok = false;
            runConfigTool(options.engine, {QStringLiteral("--launch"), QStringLiteral("dirmngr")}, &ok);
            if (ok && !(options.cancel && options.cancel->isCancelled()))
                continue;
        }
        break;
    }
    if (answer.error && options.cancel && options.cancel->isCancelled())
        answer.error = gpgme_error(GPG_ERR_CANCELED);
    return answer;
}

// The address's key in its domain's WKD (advanced method, then direct), not imported.
DirmngrAnswer wkdGet(const RunOptions &options, const QString &address)
{
    // A line break or a percent sign would change the command.
    const QByteArray mail = address.toUtf8();
    if (mail.contains('\n') || mail.contains('\r') || mail.contains('%') || mail.contains(' ')) {
        DirmngrAnswer answer;
        answer.error = gpgme_error(GPG_ERR_INV_USER_ID);
        return answer;
    }
    return askDirmngr(options, "WKD_GET -- " + mail);
}

// The keys of these fingerprints from the key server, not imported.
DirmngrAnswer keyServerGet(const RunOptions &options, const QStringList &fingerprints)
{
    QByteArray command = "KS_GET";
    for (const QString &fpr : fingerprints) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{40}$"));
        if (!hex.match(fpr).hasMatch()) {
            DirmngrAnswer answer;
            answer.error = gpgme_error(GPG_ERR_INV_USER_ID);
            return answer;
        }
        command += " 0x" + fpr.toLatin1();
    }
    return askDirmngr(options, command);
}

FoundKey foundKey(gpgme_key_t key)
{
    FoundKey found;
    found.fingerprint = fromEngine(key->fpr ? key->fpr : (key->subkeys ? key->subkeys->fpr : nullptr)).toUpper();
    for (gpgme_user_id_t u = key->uids; u; u = u->next)
        found.userIds.append(fromEngine(u->uid));
    found.revoked = key->revoked;
    found.expired = key->expired;
    if (gpgme_subkey_t s = key->subkeys) {
        found.created = engineTime(s->timestamp);
        found.expires = engineTime(s->expires);
        if (s->pubkey_algo) {
            char *algo = gpgme_pubkey_algo_string(s);
            found.algorithm = fromEngine(algo);
            gpgme_free(algo);
        }
        if (s->revoked)
            found.revoked = true;
        if (s->expired)
            found.expired = true;
    }
    if (!found.expired && found.expires.isValid() && found.expires < QDateTime::currentDateTimeUtc())
        found.expired = true;
    return found;
}

// The keys of binary key data as the engine reads them, without importing anything; subkeys gets
// each key's subkey fingerprints, the primary key's first, when asked for.
gpgme_error_t keysOfData(const RunOptions &options, const QByteArray &data, QList<FoundKey> &keys,
                         QList<QStringList> *subkeys = nullptr)
{
    OperationContext ctx(options);
    if (ctx.error())
        return ctx.error();
    GpgmeData input;
    if (const gpgme_error_t err = newInputData(input, data))
        return err;
    return ctx.finish(runKeyListing(
        ctx, [&] { return gpgme_op_keylist_from_data_start(ctx.get(), input.get(), 0); },
        [&](GpgmeKey key) {
            keys.append(foundKey(key.get()));
            if (!subkeys)
                return;
            QStringList fprs;
            for (gpgme_subkey_t s = key->subkeys; s; s = s->next)
                fprs.append(fromEngine(s->fpr).toUpper());
            subkeys->append(fprs);
        }));
}

// Each key of the split packets that the engine read as well, with its own packets.
void attachPackets(QList<FoundKey> &keys, const QList<KeyPackets> &packets)
{
    for (FoundKey &key : keys) {
        for (const KeyPackets &p : packets) {
            if (p.fingerprint == key.fingerprint)
                key.data = p.packets;
        }
    }
}

// The keys of a WKD's or key server's answer as the engine reads them, each with its own packets
// and nothing else; none and no error for an empty answer, notKeys for one that holds no key.
gpgme_error_t keysOfAnswer(const RunOptions &options, const QByteArray &answer, gpg_err_code_t notKeys,
                           QList<FoundKey> &keys, QList<QStringList> *subkeys = nullptr)
{
    const QList<KeyPackets> packets = splitKeys(dearmored(answer));
    QByteArray all;
    for (const KeyPackets &key : packets)
        all += key.packets;
    if (all.isEmpty())
        return answer.trimmed().isEmpty() ? 0 : gpgme_error(notKeys);
    if (const gpgme_error_t err = keysOfData(options, all, keys, subkeys))
        return err;
    attachPackets(keys, packets);
    return 0;
}

bool carriesAddress(const FoundKey &key, const QString &address)
{
    // The same form gpg gives a user id's address: what stands between < and >, or the whole id.
    static const QRegularExpression angle(QStringLiteral("<([^<>]+)>\\s*$"));
    for (const QString &uid : key.userIds) {
        const QRegularExpressionMatch m = angle.match(uid);
        const QString mail = m.hasMatch() ? m.captured(1) : uid.trimmed();
        if (mail.compare(address, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The WKD's keys for the address: those of the packets that carry the address, the rest refused.
QList<FoundKey> wkdKeys(const RunOptions &options, const QString &address, gpgme_error_t *error)
{
    QList<FoundKey> result;
    const DirmngrAnswer answer = wkdGet(options, address);
    *error = answer.error;
    if (answer.error)
        return result;
    QList<FoundKey> keys;
    if ((*error = keysOfAnswer(options, answer.data, GPG_ERR_INV_KEYRING, keys)))
        return result;
    for (FoundKey &key : keys) {
        if (key.data.isEmpty())
            continue;
        key.source = FoundKey::Source::Wkd;
        key.where = mailDomain(address);
        key.url = answer.url;
        key.lacksAddress = !carriesAddress(key, address);
        result.append(key);
    }
    return result;
}

QString algorithmName(int algo, int length)
{
    switch (algo) {
    case 1:
    case 2:
    case 3:
        return QStringLiteral("rsa%1").arg(length);
    case 16:
    case 20:
        return QStringLiteral("elg%1").arg(length);
    case 17:
        return QStringLiteral("dsa%1").arg(length);
    case 18:
        return QStringLiteral("ecdh");
    case 19:
        return QStringLiteral("ecdsa");
    case 22:
        return length > 256 ? QStringLiteral("ed448") : QStringLiteral("ed25519");
    default:
        return algo ? QStringLiteral("#%1").arg(algo) : QString();
    }
}

// A key server's machine-readable index ("info:", "pub:" and "uid:" lines). False when the answer
// is no index at all.
bool parseIndex(const QByteArray &answer, const QString &server, QList<FoundKey> &keys)
{
    bool sawIndex = false;
    for (const QByteArray &raw : answer.split('\n')) {
        const QByteArray line = raw.trimmed();
        const QList<QByteArray> f = line.split(':');
        if (f.first() == "info") {
            sawIndex = true;
        } else if (f.first() == "pub" && f.size() >= 2) {
            sawIndex = true;
            FoundKey key;
            key.source = FoundKey::Source::KeyServer;
            key.where = server;
            key.url = server;
            key.fingerprint = QString::fromLatin1(f.value(1)).toUpper();
            key.algorithm = algorithmName(f.value(2).toInt(), f.value(3).toInt());
            key.created = engineTime(f.value(4).toLong());
            key.expires = engineTime(f.value(5).toLong());
            const QByteArray flags = f.value(6);
            key.revoked = flags.contains('r');
            key.expired =
                flags.contains('e') || (key.expires.isValid() && key.expires < QDateTime::currentDateTimeUtc());
            keys.append(key);
        } else if (f.first() == "uid" && f.size() >= 2 && !keys.isEmpty()) {
            keys.last().userIds.append(QString::fromUtf8(QByteArray::fromPercentEncoding(f.value(1))));
        }
    }
    // Only a fingerprint can be asked for again: a server that gives key ids alone cannot be used.
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [](const FoundKey &k) {
                                  static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{40}$"));
                                  return !hex.match(k.fingerprint).hasMatch();
                              }),
               keys.end());
    return sawIndex || answer.trimmed().isEmpty();
}

// dirmngr takes each search word percent-plus escaped, as gpg sends it.
QByteArray searchWords(const QString &query)
{
    QByteArray escaped;
    for (const char c : query.toUtf8()) {
        const auto u = quint8(c);
        if (c == ' ')
            escaped += '+';
        else if (u <= 0x20 || u >= 0x7f || c == '%' || c == '+' || c == ':' || c == '"')
            escaped += '%' + QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        else
            escaped += c;
    }
    return escaped;
}

// The key server's keys for an address ("<bob@example.org>", the form gpg's own locate asks
// with) or a hex key id or fingerprint ("0x..."), in one get: the preview is read from the very
// packets that an import takes, so no second request is made. Of what the server sends only the
// keys asked for are kept: those that carry the address, or whose primary key or a subkey has the
// id. Secret parts were dropped by splitKeys.
QList<FoundKey> keyServerGetKeys(const RunOptions &options, const QString &address, const QString &hexId,
                                 const QString &server, gpgme_error_t *error)
{
    QList<FoundKey> result;
    const QByteArray mail = address.toUtf8();
    // A line break or a percent sign would change the command; the address check allows neither
    // a space nor angle brackets.
    if (mail.contains('\n') || mail.contains('\r') || mail.contains('%')) {
        *error = gpgme_error(GPG_ERR_INV_USER_ID);
        return result;
    }
    const DirmngrAnswer answer =
        askDirmngr(options, "KS_GET -- " + (address.isEmpty() ? hexId.toLatin1() : "<" + mail + ">"));
    *error = answer.error;
    if (answer.error) {
        if (isNotFound(*error))
            *error = 0;
        return result;
    }
    QList<FoundKey> keys;
    QList<QStringList> subkeys;
    if ((*error = keysOfAnswer(options, answer.data, GPG_ERR_INV_RESPONSE, keys, &subkeys)))
        return result;
    const QString id = hexId.mid(2).toUpper();
    QSet<QString> seen;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        FoundKey &key = keys[i];
        if (key.data.isEmpty() || seen.contains(key.fingerprint))
            continue;
        const bool asked = address.isEmpty() ? std::any_of(subkeys.at(i).cbegin(), subkeys.at(i).cend(),
                                                           [&](const QString &fpr) { return fpr.endsWith(id); })
                                             : carriesAddress(key, address);
        if (!asked)
            continue;
        key.source = FoundKey::Source::KeyServer;
        key.where = server;
        key.url = answer.url.isEmpty() ? server : answer.url;
        seen.insert(key.fingerprint);
        result.append(key);
    }
    return result;
}

QList<FoundKey> keyServerKeys(const RunOptions &options, const QString &query, const QString &server,
                              gpgme_error_t *error)
{
    QList<FoundKey> result;
    const DirmngrAnswer answer = askDirmngr(options, "KS_SEARCH -- " + searchWords(query));
    *error = answer.error;
    if (!answer.error && !parseIndex(answer.data, server, result))
        *error = gpgme_error(GPG_ERR_INV_RESPONSE);
    if (isNotFound(*error))
        *error = 0;
    return result;
}

void addUp(ImportResult &total, const ImportResult &part)
{
    if (!total.error && part.error) {
        total.error = part.error;
        total.detail = part.detail;
    }
    total.considered += part.considered;
    total.noUserId += part.noUserId;
    total.imported += part.imported;
    total.unchanged += part.unchanged;
    total.newUserIds += part.newUserIds;
    total.newSubkeys += part.newSubkeys;
    total.newSignatures += part.newSignatures;
    total.newRevocations += part.newRevocations;
    total.secretRead += part.secretRead;
    total.secretImported += part.secretImported;
    total.secretUnchanged += part.secretUnchanged;
    total.notImported += part.notImported;
    total.skippedV3Keys += part.skippedV3Keys;
    total.keys += part.keys;
    total.partial = total.partial || part.partial;
}

// Imports key packets (only those splitKeys() kept) with their origin ("wkd,URL", "ks,URL");
// preview: the found keys they came with, as the engine read them.
ImportResult importPackets(const RunOptions &options, const QByteArray &packets, const QByteArray &origin,
                           const QList<FoundKey> &preview = QList<FoundKey>())
{
    GpgmeData data;
    ImportResult result;
    if ((result.error = newInputData(data, packets)))
        return result;
    // The packets hold these keys and no other: only they can be new in the keyring afterwards.
    QStringList fingerprints;
    for (const KeyPackets &key : splitKeys(packets))
        fingerprints.append(key.fingerprint);
    QHash<QString, ReadKeyState> read;
    for (const FoundKey &key : preview)
        read.insert(key.fingerprint, ReadKeyState{key.expired, key.revoked});
    return runImport(
        options,
        [&](gpgme_ctx_t ctx) {
            gpgme_set_ctx_flag(ctx, "key-origin", origin.constData());
            return gpgme_op_import_start(ctx, data.get());
        },
        [&] { return gpgme_data_seek(data.get(), 0, SEEK_CUR) < off_t(packets.size()); }, true, fingerprints, read);
}

// Fetches the fingerprints from the key server and imports their keys, and nothing else the
// server sent: no other key and no secret part. *missing gets those it did not send.
ImportResult receive(const RunOptions &options, const QStringList &fingerprints, QStringList *missing)
{
    ImportResult result;
    // An assuan line holds 1000 bytes: twenty fingerprints a command.
    DirmngrAnswer answer;
    for (qsizetype at = 0; at < fingerprints.size(); at += 20) {
        const DirmngrAnswer part = keyServerGet(options, fingerprints.mid(at, 20));
        answer.data += part.data;
        if (answer.url.isEmpty())
            answer.url = part.url;
        if (part.error && !answer.error)
            answer.error = part.error;
        if (options.cancel && options.cancel->isCancelled()) {
            result.error = gpgme_error(GPG_ERR_CANCELED);
            return result;
        }
    }
    QByteArray packets;
    QSet<QString> sent;
    for (const KeyPackets &key : splitKeys(dearmored(answer.data))) {
        if (fingerprints.contains(key.fingerprint) && !sent.contains(key.fingerprint)) {
            packets += key.packets;
            sent.insert(key.fingerprint);
        }
    }
    if (missing) {
        for (const QString &fpr : fingerprints) {
            if (!sent.contains(fpr))
                missing->append(fpr);
        }
    }
    if (packets.isEmpty()) {
        result.error =
            answer.error ? answer.error : gpgme_error(answer.data.isEmpty() ? GPG_ERR_NOT_FOUND : GPG_ERR_INV_KEYRING);
        return result;
    }
    const QString url = answer.url.isEmpty() ? keyServer(options.engine.homeDir) : answer.url;
    return importPackets(options, packets, "ks," + url.toUtf8());
}

// What a refresh compares of a key.
struct KeySnapshot
{
    QString name;
    QDateTime expires;
    bool revoked = false;
    gpgme_keyorg_t origin = GPGME_KEYORG_UNKNOWN;
    QHash<QString, bool> userIds; // revoked by user id
    QStringList addresses;
    QSet<QString> subkeys;
};

bool snapshot(const RunOptions &options, const QStringList &fingerprints, QHash<QString, KeySnapshot> &keys)
{
    RunOptions quiet = options;
    quiet.cancel = nullptr;
    OperationContext ctx(quiet);
    if (ctx.error())
        return false;
    for (const GpgmeKey &key : findKeys(ctx, fingerprints)) {
        if (!key || !key->fpr || !key->subkeys)
            continue;
        KeySnapshot s;
        s.expires = engineTime(key->subkeys->expires);
        s.revoked = key->revoked;
        s.origin = gpgme_keyorg_t(key->origin);
        for (gpgme_user_id_t u = key->uids; u; u = u->next) {
            const QString uid = fromEngine(u->uid);
            if (s.name.isEmpty())
                s.name = uid;
            s.userIds.insert(uid, u->revoked != 0);
            if (u->origin == GPGME_KEYORG_WKD)
                s.origin = GPGME_KEYORG_WKD;
            if (u->email && *u->email && !u->revoked)
                s.addresses.append(fromEngine(u->email));
        }
        for (gpgme_subkey_t sub = key->subkeys->next; sub; sub = sub->next) {
            if (sub->fpr)
                s.subkeys.insert(fromEngine(sub->fpr));
        }
        keys.insert(fromEngine(key->fpr).toUpper(), s);
    }
    return true;
}

} // namespace

void prepareNetworkConfig(const QString &homeDir)
{
    const QString path = homeDir + QLatin1String(confName);
    if (QFile::exists(path) || !QFileInfo::exists(homeDir))
        return;
    QSaveFile conf(path);
    if (!conf.open(QIODevice::WriteOnly))
        return;
    conf.write(QByteArray("keyserver ") + defaultKeyServer + '\n');
    conf.commit();
}

QString keyServer(const QString &homeDir)
{
    QFile conf(homeDir + QLatin1String(confName));
    if (!conf.open(QIODevice::ReadOnly))
        return QString();
    QString server;
    for (const QByteArray &raw : conf.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("keyserver") && line.size() > 9 && (line.at(9) == ' ' || line.at(9) == '\t'))
            server = QString::fromUtf8(line.mid(10).trimmed());
    }
    return server;
}

bool setKeyServer(const QString &homeDir, const QString &server, QString *error)
{
    const QString path = homeDir + QLatin1String(confName);
    const QByteArray value = server.trimmed().toUtf8();
    // One line of the file, whatever was typed.
    if (value.contains('\n') || value.contains('\r')) {
        if (error)
            *error = QStringLiteral("A key server address is one line.");
        return false;
    }
    QByteArray kept;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) {
        for (const QByteArray &raw : old.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith("keyserver") && (line.size() == 9 || line.at(9) == ' ' || line.at(9) == '\t'))
                continue;
            if (!raw.isEmpty())
                kept += raw + '\n';
        }
        old.close();
    }
    if (!value.isEmpty())
        kept += "keyserver " + value + '\n';
    QSaveFile conf(path);
    if (!conf.open(QIODevice::WriteOnly) || conf.write(kept) != kept.size() || !conf.commit()) {
        if (error)
            *error = conf.errorString();
        return false;
    }
    return true;
}

bool isMailAddress(const QString &text)
{
    static const QRegularExpression mail(QStringLiteral("^[^@\\s<>]+@[^@\\s<>]+\\.[^@\\s<>]+$"));
    return mail.match(text.trimmed()).hasMatch();
}

QString mailDomain(const QString &address)
{
    return address.mid(address.lastIndexOf(QLatin1Char('@')) + 1).toLower();
}

LookUpResult lookUpKeys(const RunOptions &options, const QString &query)
{
    LookUpResult result;
    const QString wanted = query.trimmed();
    result.keyServer = keyServer(options.engine.homeDir);
    QSet<QString> seen;
    if (isMailAddress(wanted)) {
        result.wkdAsked = true;
        result.domain = mailDomain(wanted);
        gpgme_error_t err = 0;
        result.keys = wkdKeys(options, wanted, &err);
        if (!isNotFound(err))
            result.wkdError = err;
        for (const FoundKey &key : std::as_const(result.keys))
            seen.insert(key.fingerprint);
        if (options.cancel && options.cancel->isCancelled()) {
            result.error = gpgme_error(GPG_ERR_CANCELED);
            return result;
        }
    }
    // A WKD hit is the address owner's own word; the key server is asked only without one.
    if (result.keys.isEmpty()) {
        gpgme_error_t err = 0;
        // The engine takes a hex key id or fingerprint as one with its 0x.
        static const QRegularExpression hex(QStringLiteral("^(0x)?([0-9A-Fa-f]{8}|[0-9A-Fa-f]{16}|[0-9A-Fa-f]{40})$"));
        const QRegularExpressionMatch m = hex.match(QString(wanted).remove(QLatin1Char(' ')));
        const QString hexId = m.hasMatch() ? QStringLiteral("0x") + m.captured(2).toUpper() : QString();
        QList<FoundKey> keys;
        if (!hexId.isEmpty() || result.wkdAsked)
            keys = keyServerGetKeys(options, hexId.isEmpty() ? wanted : QString(), hexId, result.keyServer, &err);
        // A server that gets nothing by address may still list the address in its index; a name
        // is searched for.
        const bool cancelled = options.cancel && options.cancel->isCancelled();
        if (hexId.isEmpty() && keys.isEmpty() && !err && !cancelled)
            keys = keyServerKeys(options, wanted, result.keyServer, &err);
        for (const FoundKey &key : std::as_const(keys)) {
            if (!seen.contains(key.fingerprint))
                result.keys.append(key);
        }
        result.keyServerError = err;
    }
    if (options.cancel && options.cancel->isCancelled())
        result.error = gpgme_error(GPG_ERR_CANCELED);
    else if (result.keys.isEmpty())
        result.error = result.keyServerError ? result.keyServerError : result.wkdError;
    return result;
}

ImportResult importFoundKeys(const RunOptions &options, const QList<FoundKey> &chosen)
{
    ImportResult total;
    QStringList fromServer;
    bool any = false;
    // The key server's keys whose packets the lookup holds, by the address they came from.
    QList<QPair<QString, QList<FoundKey>>> fetched;
    for (const FoundKey &key : chosen) {
        if (key.lacksAddress)
            continue;
        if (key.source == FoundKey::Source::Wkd) {
            addUp(total, importPackets(options, key.data, "wkd," + key.url.toUtf8(), {key}));
            any = true;
        } else if (!key.data.isEmpty()) {
            const auto same =
                std::find_if(fetched.begin(), fetched.end(),
                             [&](const QPair<QString, QList<FoundKey>> &f) { return f.first == key.url; });
            if (same == fetched.end())
                fetched.append({key.url, {key}});
            else
                same->second.append(key);
        } else {
            fromServer.append(key.fingerprint);
        }
        if (total.error)
            return total;
    }
    for (const auto &[url, keys] : std::as_const(fetched)) {
        QByteArray packets;
        for (const FoundKey &key : keys)
            packets += key.data;
        addUp(total, importPackets(options, packets, "ks," + url.toUtf8(), keys));
        any = true;
        if (total.error)
            return total;
    }
    if (!fromServer.isEmpty()) {
        addUp(total, receive(options, fromServer, nullptr));
        any = true;
    }
    if (!any)
        total.error = gpgme_error(GPG_ERR_NO_DATA);
    return total;
}

RefreshResult refreshKeys(const RunOptions &options, const QStringList &fingerprints)
{
    RefreshResult result;
    QStringList wanted;
    for (const QString &fpr : fingerprints)
        wanted.append(fpr.toUpper());
    QHash<QString, KeySnapshot> before;
    if (!snapshot(options, wanted, before)) {
        result.error = gpgme_error(GPG_ERR_GENERAL);
        return result;
    }
    QStringList fromServer;
    QHash<QString, gpgme_error_t> errors;
    for (const QString &fpr : std::as_const(wanted)) {
        const auto it = before.constFind(fpr);
        if (it == before.cend())
            continue;
        if (it->origin != GPGME_KEYORG_WKD || it->addresses.isEmpty()) {
            fromServer.append(fpr);
            continue;
        }
        // From the WKD of each of its addresses, this key's packets only.
        gpgme_error_t last = 0;
        bool fetched = false;
        for (const QString &address : it->addresses) {
            const DirmngrAnswer answer = wkdGet(options, address);
            if (answer.error) {
                if (!isNotFound(answer.error))
                    last = answer.error;
                continue;
            }
            for (const KeyPackets &key : splitKeys(dearmored(answer.data))) {
                if (key.fingerprint != fpr)
                    continue;
                const ImportResult imported = importPackets(options, key.packets, "wkd," + answer.url.toUtf8());
                if (imported.error)
                    last = imported.error;
                else
                    fetched = true;
            }
            if (options.cancel && options.cancel->isCancelled())
                break;
        }
        if (!fetched)
            errors.insert(fpr, last ? last : gpgme_error(GPG_ERR_NOT_FOUND));
        if (options.cancel && options.cancel->isCancelled()) {
            result.error = gpgme_error(GPG_ERR_CANCELED);
            return result;
        }
    }
    if (!fromServer.isEmpty()) {
        QStringList missing;
        const ImportResult received = receive(options, fromServer, &missing);
        if (received.cancelled()) {
            result.error = received.error;
            return result;
        }
        for (const QString &fpr : std::as_const(missing))
            errors.insert(fpr, received.error ? received.error : gpgme_error(GPG_ERR_NOT_FOUND));
        // Nothing came back at all: the server's fault is the refresh's.
        if (received.error && !isNotFound(received.error) && missing.size() == wanted.size())
            result.error = received.error;
    }
    QHash<QString, KeySnapshot> after;
    snapshot(options, wanted, after);
    for (const QString &fpr : std::as_const(wanted)) {
        const auto old = before.constFind(fpr);
        if (old == before.cend())
            continue;
        KeyChange change;
        change.fingerprint = fpr;
        change.name = old->name;
        change.oldExpiry = old->expires;
        const auto now = after.constFind(fpr);
        if (errors.contains(fpr)) {
            change.found = false;
            if (!isNotFound(errors.value(fpr)))
                change.error = errors.value(fpr);
        }
        if (now != after.cend()) {
            change.newExpiry = now->expires;
            change.expiryChanged = now->expires != old->expires;
            change.revoked = now->revoked && !old->revoked;
            for (auto u = now->userIds.cbegin(); u != now->userIds.cend(); ++u) {
                const auto was = old->userIds.constFind(u.key());
                if (was == old->userIds.cend() && !u.value())
                    change.newUserIds.append(u.key());
                else if (u.value() && (was == old->userIds.cend() || !was.value()))
                    change.revokedUserIds.append(u.key());
            }
            change.newUserIds.sort();
            change.revokedUserIds.sort();
            change.newSubkeys = int((now->subkeys - old->subkeys).size());
        }
        result.keys.append(change);
    }
    return result;
}

OperationResult publishKey(const RunOptions &options, const QString &fingerprint)
{
    OperationResult result;
    noteDirmngrUsed(options.engine);
    OperationContext ctx(options);
    if ((result.error = ctx.error()))
        return result;
    const GpgmeKey key = findKey(ctx, fingerprint);
    if (!key) {
        result.error = ctx.finish(gpgme_error(GPG_ERR_NO_PUBKEY));
        return result;
    }
    gpgme_key_t keys[] = {key.get(), nullptr};
    // The extern mode sends what --send-keys sends: the public key, never a secret part.
    result.error = ctx.finish(runWithLargePipes(
        ctx, [&] { return gpgme_op_export_keys_start(ctx.get(), keys, GPGME_EXPORT_MODE_EXTERN, nullptr); }));
    return result;
}

void stopDirmngr(const EngineConfig &engine)
{
    {
        QMutexLocker lock(&usedLock());
        if (!usedHomes().remove(engine.homeDir))
            return;
    }
    bool ok = false;
    runConfigTool(engine, {QStringLiteral("--kill"), QStringLiteral("dirmngr")}, &ok);
}

} // namespace velmora
