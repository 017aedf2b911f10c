/*
 * Sets up a throwaway application folder under /tmp, with links to the engine and the icons and a
 * keyring folder as the options ask, and runs gpg on that keyring alone. The constructor gives up
 * at the first step that fails and sets m_valid only at its end. Keys come from a ready keyring in
 * the test data where one fits, which saves running the engine, and from a real import otherwise.
 * The destructor stops the daemons before it removes the folder they keep their sockets in.
 */
#include "testhome.h"

#include "startup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTranslator>

namespace {

// Tests read the English texts as users of an English desktop do: with their plural forms.
void installEnglishPlurals()
{
    // The application object owns the translator, so it lasts as long as its texts can be asked
    // for.
    auto *plurals = new QTranslator(QCoreApplication::instance());
    if (Startup::loadEnglishPlurals(*plurals, QStringLiteral(VELMORA_TEST_LAYOUT)))
        QCoreApplication::installTranslator(plurals);
}

} // namespace

// Qt calls the function when the application object is constructed, so a test gets the plurals
// without a call of its own.
Q_COREAPP_STARTUP_FUNCTION(installEnglishPlurals)

TestHome::TestHome() : TestHome(Options()) {}

TestHome::TestHome(const Options &options) : m_tmp(QStringLiteral("/tmp/vmt-XXXXXX"))
{
    if (!m_tmp.isValid())
        return;
    m_appDir = options.appSubdir.isEmpty() ? m_tmp.path() : m_tmp.path() + QLatin1Char('/') + options.appSubdir;
    QDir dir;
    if (!dir.mkpath(m_appDir))
        return;
    if (options.withEngine) {
        if (!dir.mkpath(m_appDir + QStringLiteral("/bin")))
            return;
        if (!QFile::link(QStringLiteral(VELMORA_TEST_GPG), m_appDir + QStringLiteral("/bin/gpg")))
            return;
    }
    if (options.withIcons && !QFile::link(QStringLiteral(VELMORA_TEST_ICONS), m_appDir + QStringLiteral("/icons")))
        return;
    if (options.withKeydb) {
        if (!dir.mkpath(homeDir()))
            return;
        // gpg warns about a home folder that other users can get into.
        QFile::setPermissions(homeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    m_valid = true;
}

TestHome::~TestHome()
{
    stopAgent();
    // The agent acknowledges its stop before it has removed its sockets; a removal racing
    // with that leaves the folder behind, so try again for a moment.
    const QString path = m_tmp.path();
    // Fifty tries, 20 ms apart, add up to about a second of pauses at most.
    for (int attempt = 0; attempt < 50 && QFileInfo::exists(path); ++attempt) {
        if (QDir(path).removeRecursively())
            break;
        QThread::msleep(20);
    }
}

void TestHome::stopAgent() const
{
    if (!QFileInfo::exists(homeDir()))
        return;
    QProcess::execute(QStringLiteral(VELMORA_TEST_GPGCONF),
                      {QStringLiteral("--homedir"), homeDir(), QStringLiteral("--kill"), QStringLiteral("all")});
}

bool TestHome::copyReadyKeyring(const QStringList &dataFiles) const
{
    // The names are joined in the order given: "a.asc" and "b.asc" look for the keyring "a+b", not
    // "b+a".
    QStringList names;
    for (const QString &file : dataFiles)
        names << QFileInfo(file).completeBaseName();
    return !names.isEmpty() && useKeyring(names.join(QLatin1Char('+')));
}

namespace {

// The engine rewrites a keybox whose header says its last upkeep is over three hours old, on its
// next run that may write. A copied keyring is as fresh as one made now, whenever it was made.
bool markMaintained(const QString &keybox)
{
    QFile file(keybox);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray header = file.read(32);
    // Makes sure that the file begins with a keybox header before four bytes at offset 20 are
    // overwritten.
    if (header.size() < 32 || header.at(4) != 1 || header.mid(8, 4) != "KBXf")
        return false;
    const auto now = quint32(QDateTime::currentSecsSinceEpoch());
    // Most significant byte first, whatever the machine's own order: 0x01020304 is written as 01
    // 02 03 04.
    const char stamp[4] = {char(now >> 24), char(now >> 16), char(now >> 8), char(now)};
    return file.seek(20) && file.write(stamp, 4) == 4;
}

} // namespace

bool TestHome::useKeyring(const QString &name) const
{
    const QDir ready(dataFile(QStringLiteral("keyrings/") + name));
    const QDir home(homeDir());
    // A home that already holds keys is left alone, as copying would mix two keyrings.
    // importKeys() then falls back to gpg's own import, which adds to what is there.
    if (!ready.exists() || home.exists(QStringLiteral("pubring.kbx")) ||
        home.exists(QStringLiteral("private-keys-v1.d")))
        return false;
    // A checkout leaves the files readable by all, as git keeps no other modes.
    const auto copy = [](const QString &from, const QString &to) {
        return QFile::copy(from, to) && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    for (const QString &file : {QStringLiteral("pubring.kbx"), QStringLiteral("trustdb.gpg")}) {
        if (!copy(ready.filePath(file), home.filePath(file)))
            return false;
    }
    if (!markMaintained(home.filePath(QStringLiteral("pubring.kbx"))))
        return false;
    // A keyring without secret keys has no such folder and is complete at this point.
    const QDir keys(ready.filePath(QStringLiteral("private-keys-v1.d")));
    if (!keys.exists())
        return true;
    if (!home.mkdir(QStringLiteral("private-keys-v1.d")))
        return false;
    const QString keyDir = home.filePath(QStringLiteral("private-keys-v1.d"));
    QFile::setPermissions(keyDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString &key : keys.entryList(QDir::Files)) {
        if (!copy(keys.filePath(key), keyDir + QLatin1Char('/') + key))
            return false;
    }
    return true;
}

bool TestHome::importKeys(const QStringList &dataFiles)
{
    if (copyReadyKeyring(dataFiles))
        return true;
    for (const QString &file : dataFiles) {
        QByteArray err;
        if (gpg({QStringLiteral("--import"), dataFile(file)}, QByteArray(), nullptr, &err) != 0) {
            qWarning("import of %s failed: %s", qPrintable(file), err.constData());
            return false;
        }
    }
    // Importing secret keys starts an agent, which would go on running in the background.
    stopAgent();
    return true;
}

// Returns gpg's exit status, or -1 when it did not start, did not finish within two minutes or
// crashed. If it did not start or finish, out and err keep what they held.
int TestHome::gpg(const QStringList &args, const QByteArray &input, QByteArray *out, QByteArray *err) const
{
    QProcess proc;
    // With --batch and --no-tty gpg does not stop to ask on a terminal, and the loopback mode
    // keeps a passphrase window from opening: a passphrase has to come with the arguments or the
    // input.
    QStringList all{QStringLiteral("--homedir"), homeDir(),
                    QStringLiteral("--batch"),   QStringLiteral("--yes"),
                    QStringLiteral("--no-tty"),  QStringLiteral("--pinentry-mode"),
                    QStringLiteral("loopback")};
    all += args;
    proc.start(QStringLiteral(VELMORA_TEST_GPG), all);
    if (!proc.waitForStarted())
        return -1;
    if (!input.isEmpty())
        proc.write(input);
    // A command that reads its standard input waits for the end of it, and would otherwise run
    // into the timeout.
    proc.closeWriteChannel();
    if (!proc.waitForFinished(120000))
        return -1;
    if (out)
        *out = proc.readAllStandardOutput();
    if (err)
        *err = proc.readAllStandardError();
    return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
}

QStringList TestHome::encryptArgs(const QStringList &keyIds)
{
    // Nobody has certified the test keys, and in batch mode gpg refuses to encrypt to keys it does
    // not trust unless told to trust them all.
    QStringList args{QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("--armor"),
                     QStringLiteral("--encrypt")};
    for (const QString &id : keyIds)
        args << QStringLiteral("-r") << id;
    return args;
}

QByteArray TestHome::encryptFor(const QStringList &keyIds, const QByteArray &plain) const
{
    QByteArray out;
    return gpg(encryptArgs(keyIds), plain, &out) == 0 ? out : QByteArray();
}

bool TestHome::breakKeyring(KeyringFault fault) const
{
    if (QFileInfo::exists(homeDir()))
        return false;
    if (fault == KeyringFault::PlainFile)
        return writeFile(homeDir(), "not a keyring\n");
    const QString blocker = m_appDir + QStringLiteral("/blocker");
    // The link leads to a path below a plain file. Such a path can neither be opened nor created
    // as a folder, whatever the permissions.
    return writeFile(blocker, QByteArray()) && QFile::link(blocker + QStringLiteral("/keydb"), homeDir());
}

QStringList TestHome::keyIds(bool secret) const
{
    QByteArray out;
    gpg({QStringLiteral("--with-colons"),
         secret ? QStringLiteral("--list-secret-keys") : QStringLiteral("--list-keys")},
        QByteArray(), &out);
    QStringList ids;
    const QByteArray tag = secret ? "sec" : "pub";
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        // Subkeys are listed under tags of their own, so only the ids of primary keys are
        // collected.
        if (fields.size() > 4 && fields.at(0) == tag)
            ids << QString::fromLatin1(fields.at(4));
    }
    return ids;
}

QString TestHome::dataFile(const QString &name)
{
    return QStringLiteral(VELMORA_TEST_DATA) + QLatin1Char('/') + name;
}

QByteArray TestHome::dearmored(const QString &name) const
{
    QByteArray out;
    return gpg({QStringLiteral("--dearmor")}, readData(name), &out) == 0 ? out : QByteArray();
}

QByteArray TestHome::withOversizedUserId(const QByteArray &keys, const QByteArray &stranger)
{
    if (stranger.size() < 2)
        return QByteArray();
    // The first packet is the primary key; its length in the header as gpg writes it (new or old format).
    const auto byte = [&stranger](qsizetype i) { return uchar(stranger.at(i)); };
    qsizetype end = 0;
    // This bit marks the new header format. A first length byte below 192 is the length itself;
    // from 192 to 223 it combines with the next. Bytes 193 and 10 give (1 << 8) + 10 + 192 = 458,
    // and with the three header bytes the packet ends at 461.
    if (byte(0) & 0x40) {
        const uchar o1 = byte(1);
        end = o1 < 192 ? 2 + o1 : o1 < 224 ? 3 + ((o1 - 192) << 8) + byte(2) + 192 : 0;
    } else {
        // In the old format the two lowest bits give the size of the length field. A header 99 01
        // 0D (hex) has the bits 01, so two bytes follow, 0x010D = 269, and the packet ends at 1 +
        // 2 + 269 = 272.
        const int lengthBytes = 1 << (byte(0) & 3);
        qsizetype length = 0;
        for (int i = 1; i <= lengthBytes; ++i)
            length = (length << 8) | byte(i);
        end = 1 + lengthBytes + length;
    }
    const QByteArray name = "Stranger " + QByteArray(1 << 20, 'A');
    QByteArray uid;
    uid.append(char(0xB6)); // user id packet, old format, four-byte length
    // Most significant byte first: the name has 9 + 1048576 = 1048585 bytes, written as 00 10 00
    // 09.
    for (int shift = 24; shift >= 0; shift -= 8)
        uid.append(char((name.size() >> shift) & 0xFF));
    uid += name;
    // The engine skips the packet in pieces, loses its place and gives up, with all this unread.
    return keys + stranger.left(end) + uid + QByteArray(4 << 20, 'A');
}

QByteArray TestHome::readData(const QString &name)
{
    QFile file(dataFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool TestHome::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray TestHome::readFile(const QString &path)
{
    QFile file(path);
    // The marker tells a file that cannot be read from an empty one. Callers for whom a missing
    // file is normal, such as LocalServers::requests(), check that it exists first.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QString fingerprintOf(const TestHome &home, const QString &who)
{
    QByteArray out;
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), who}, QByteArray(), &out);
    for (const QByteArray &line : out.split('\n')) {
        // The first fpr line belongs to the primary key, and those of its subkeys come later. When
        // several keys match, the first one listed counts.
        if (line.startsWith("fpr:"))
            return QString::fromLatin1(line.split(':').value(9));
    }
    return QString();
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The size is the seed, so the same size gives the same bytes in every run.
    QRandomGenerator generator{quint32(size)};
    for (char &c : bytes)
        c = char(generator.generate());
    return bytes;
}

QString spacedFingerprint(const QString &fingerprint)
{
    QString out;
    // "ABCDEFGHIJ" becomes "ABCD EFGH IJ", with no space at either end.
    for (qsizetype i = 0; i < fingerprint.size(); i += 4)
        out += (i ? QStringLiteral(" ") : QString()) + fingerprint.mid(i, 4);
    return out;
}
