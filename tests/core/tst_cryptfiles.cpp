#include "cryptfiles.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the folder holds besides what the test put there: no staged file may be left.
QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a leftover whose name starts with a dot is not missed.
    // Sorting by name lets callers compare whole lists.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A small file system of its own (tmpfs) where the test may mount one; empty otherwise.
class SmallDisk
{
public:
    SmallDisk(const QString &path, const char *options)
    {
        // Mounting is tried for root only. If the folder cannot be made or the mount fails, m_path
        // stays empty, which tells the caller to find another way.
        if (::geteuid() == 0 && QDir().mkpath(path) &&
            ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options) == 0)
            m_path = path;
    }
    ~SmallDisk()
    {
        // MNT_DETACH takes the mount out of the tree even if something on it is still in use, so
        // the temporary folder around it can be removed afterwards.
        if (!m_path.isEmpty())
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    QString path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

// Files encrypted, decrypted, signed and verified in pieces, checked against the gpg command.
class TestCryptFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roundTrips_data();
    void roundTrips();
    void compression_data();
    void compression();
    void detachedSignatures_data();
    void detachedSignatures();
    void armorsWithoutChecksums_data();
    void armorsWithoutChecksums();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void writeFailures_data();
    void writeFailures();
    void noSecretKey();
    void safeNames_data();
    void safeNames();
    void storedNameCutByTheEngine();
    void kinds_data();
    void kinds();

private:
    velmora::RunOptions options() const;
    // Names a file in the shared work folder. Rows that use the same name write over each other's
    // file, so each test writes its input before using it.
    QString path(const QString &name) const { return m_work->filePath(name); }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_work;
};

void TestCryptFiles::initTestCase()
{
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->isValid());
    QVERIFY(m_home->importKeys({TestKeys::bobFile, TestKeys::carolFile}));
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

void TestCryptFiles::cleanupTestCase()
{
    // The agent is stopped while its home still exists; m_home itself is destroyed only later,
    // with the test object.
    m_home->stopAgent();
}

velmora::RunOptions TestCryptFiles::options() const
{
    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(m_home->appDir());
    // Marks the engine as usable directly, without calling checkEngine. A new object is returned
    // on each call, so a test may add a cancellation or a progress callback to its own copy.
    options.engine.engineUsable = true;
    return options;
}

void TestCryptFiles::roundTrips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("armor");

    QTest::newRow("empty") << QStringLiteral("empty.txt") << QByteArray() << false;
    QTest::newRow("one byte") << QStringLiteral("one") << QByteArray("x") << false;
    QTest::newRow("zero bytes among binary") << QStringLiteral("data.bin") << randomBytes(100000) << false;
    QTest::newRow("armored") << QStringLiteral("data.bin") << randomBytes(70000) << true;
    QTest::newRow("several MiB") << QStringLiteral("large.bin") << randomBytes(6 << 20) << false;
    QTest::newRow("spaces and non-ASCII")
        << QStringLiteral("Brief an Jürgen Ωμέγα.txt") << QByteArray("Grüße\n") << false;
}

void TestCryptFiles::roundTrips()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, armor);
    const QString plain = path(name);
    QVERIFY(TestHome::writeFile(plain, bytes));

    // Ours, read by the gpg command.
    const QString ours = plain + (armor ? QStringLiteral(".asc") : QStringLiteral(".gpg"));
    const velmora::EncryptFileResult encrypted = velmora::encryptFile(options(), {TestKeys::bob}, plain, ours, armor);
    QVERIFY2(encrypted.ok(), qPrintable(velmora::errorString(encrypted.error)));
    // Comparing with armor checks both cases: the armor header must be there when asked for and
    // absent when not.
    QCOMPARE(TestHome::readFile(ours).startsWith("-----BEGIN PGP MESSAGE-----"), armor);
    QByteArray decrypted;
    QCOMPARE(m_home->gpg({QStringLiteral("--decrypt"), ours}, QByteArray(), &decrypted), 0);
    QCOMPARE(decrypted, bytes);

    // The gpg command's, read by us, under the name it carries.
    QTemporaryDir out;
    // A folder of its own, so that the listing at the end can be compared exactly with the two
    // files expected in it.
    const QString theirs = out.filePath(QStringLiteral("from-gpg.gpg"));
    // The imported key carries no trust of its own, and gpg run in batch would decline to encrypt
    // to it without this trust model.
    QCOMPARE(m_home->gpg({QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("-r"),
                          TestKeys::bob, QStringLiteral("-o"), theirs, QStringLiteral("--encrypt"), plain}),
             0);
    velmora::DecryptFileResult result = velmora::decryptFile(options(), theirs, out.path());
    QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
    // gpg stores the input's base name in the message, so the name comes back without its folder,
    // spaces and non-ASCII letters included.
    QCOMPARE(result.storedName, name);
    QCOMPARE(result.size, qint64(bytes.size()));
    // Decryption leaves its output staged; the test then picks the final name and commits it. That
    // gives the caller room to look at the stored name before a file appears under it.
    QVERIFY(result.staged->commit(out.filePath(result.storedName), false));
    QCOMPARE(TestHome::readFile(out.filePath(name)), bytes);
    QStringList expected{QStringLiteral("from-gpg.gpg"), name};
    // filesIn returns names in order, and the row's name may fall on either side: "data.bin" comes
    // before "from-gpg.gpg", "large.bin" after it.
    expected.sort();
    QCOMPARE(filesIn(out.path()), expected);
}

void TestCryptFiles::compression_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("compressed");
    QByteArray text;
    while (text.size() < (1 << 20))
        text += "Dear Jürgen, the minutes of the meeting follow.\n";
    QTest::newRow("text") << text << true;
    QTest::newRow("random bytes, as in a video") << randomBytes(1 << 20) << false;
    // Random too, yet expected to be compressed: the choice depends on the size as well as on the
    // content, and 1000 bytes are too few to be worth leaving uncompressed.
    QTest::newRow("small random file") << randomBytes(1000) << true;
}

// What compression cannot shrink is not compressed: the engine would spend most of its time on it.
void TestCryptFiles::compression()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, compressed);
    const QString plain = path(QStringLiteral("compressed.bin"));
    QVERIFY(TestHome::writeFile(plain, bytes));
    const QString cipher = plain + QStringLiteral(".gpg");
    // Every row writes to the same name, so from the second row on this also replaces an existing
    // encrypted file.
    QVERIFY(velmora::encryptFile(options(), {TestKeys::bob}, plain, cipher, false).ok());
    QByteArray packets;
    // The compressed packet lies inside the encrypted data, so gpg can list it only because this
    // home holds bob's secret key.
    QCOMPARE(m_home->gpg({QStringLiteral("--list-packets"), cipher}, QByteArray(), &packets), 0);
    QCOMPARE(packets.contains(":compressed packet:"), compressed);
    QByteArray decrypted;
    QCOMPARE(m_home->gpg({QStringLiteral("--decrypt"), cipher}, QByteArray(), &decrypted), 0);
    QCOMPARE(decrypted, bytes);
}

void TestCryptFiles::detachedSignatures_data()
{
    QTest::addColumn<bool>("armor");
    QTest::newRow("armored") << true;
    QTest::newRow("binary") << false;
}

void TestCryptFiles::detachedSignatures()
{
    QFETCH(bool, armor);
    const QString data = path(QStringLiteral("signed data.bin"));
    QVERIFY(TestHome::writeFile(data, randomBytes(300000)));
    const QString ours = data + (armor ? QStringLiteral(".asc") : QStringLiteral(".sig"));
    const velmora::SignFileResult signedFile = velmora::signFile(options(), TestKeys::bob, data, ours, armor);
    QVERIFY2(signedFile.ok(), qPrintable(velmora::errorString(signedFile.error)));
    QCOMPARE(TestHome::readFile(ours).startsWith("-----BEGIN PGP SIGNATURE-----"), armor);
    QCOMPARE(m_home->gpg({QStringLiteral("--verify"), ours, data}), 0);

    const QString theirs = data + QStringLiteral(".gpg-sig");
    QStringList args{QStringLiteral("-u"), TestKeys::bob, QStringLiteral("-o"), theirs};
    if (armor)
        args << QStringLiteral("--armor");
    QCOMPARE(m_home->gpg(args << QStringLiteral("--detach-sign") << data), 0);
    velmora::VerifyFileResult verified = velmora::verifyFile(options(), theirs, data);
    QVERIFY2(verified.ok(), qPrintable(velmora::errorString(verified.error)));
    QCOMPARE(verified.signatures.size(), 1);
    QCOMPARE(verified.signatures.first().status, gpgme_error_t(0));

    // One byte changed: the same signature is bad.
    QByteArray changed = TestHome::readFile(data);
    // Flips the lowest bit of one byte, leaving the size as it was. This comes last because the
    // checks above need the data as signed; the next row writes the file anew.
    changed[1000] = char(changed.at(1000) ^ 1);
    QVERIFY(TestHome::writeFile(data, changed));
    verified = velmora::verifyFile(options(), ours, data);
    // A bad signature is not a failed call: ok() stays true and the verdict is in the signature's
    // status, so callers must look at both.
    QVERIFY2(verified.ok(), qPrintable(velmora::errorString(verified.error)));
    QCOMPARE(gpgme_err_code(verified.signatures.value(0).status), GPG_ERR_BAD_SIGNATURE);
}

void TestCryptFiles::armorsWithoutChecksums_data()
{
    QTest::addColumn<bool>("message");
    QTest::newRow("message") << true;
    QTest::newRow("detached signature") << false;
}

// Armors without a checksum whose data is a multiple of three bytes long, as other programs
// write them: the engine would read their end line as data.
void TestCryptFiles::armorsWithoutChecksums()
{
    QFETCH(bool, message);
    const QString data = path(QStringLiteral("unchecked.txt"));
    const QString armor = data + QStringLiteral(".asc");
    // A length that makes the armor's data a multiple of three bytes.
    QByteArray text;
    QByteArray armored;
    for (int extra = 0; extra < 3; ++extra) {
        text = QByteArray(1000, 'x') + QByteArray(extra, 'y');
        QVERIFY(TestHome::writeFile(data, text));
        QStringList args{QStringLiteral("--armor"), QStringLiteral("-o"), QStringLiteral("-")};
        if (message)
            args << QStringLiteral("--trust-model") << QStringLiteral("always") << QStringLiteral("-r") << TestKeys::bob
                 << QStringLiteral("--encrypt") << data;
        else
            args << QStringLiteral("-u") << TestKeys::bob << QStringLiteral("--sig-notation")
                 << QStringLiteral("n@example.org=") + QString(extra, QLatin1Char('v'))
                 << QStringLiteral("--detach-sign") << data;
        armored.clear();
        QByteArray binary;
        QCOMPARE(m_home->gpg(args, QByteArray(), &armored), 0);
        QCOMPARE(m_home->gpg({QStringLiteral("--dearmor")}, armored, &binary), 0);
        if (binary.size() % 3 == 0)
            break;
        armored.clear();
    }
    QVERIFY(!armored.isEmpty());
    QByteArray unchecked;
    for (const QByteArray &line : armored.split('\n')) {
        if (!line.startsWith('='))
            unchecked += line + '\n';
    }
    unchecked.chop(1);
    QVERIFY(TestHome::writeFile(armor, unchecked));

    if (message) {
        QTemporaryDir out;
        const velmora::DecryptFileResult result = velmora::decryptFile(options(), armor, out.path());
        QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
        QVERIFY(result.staged->commit(out.filePath(QStringLiteral("plain")), false));
        QCOMPARE(TestHome::readFile(out.filePath(QStringLiteral("plain"))), text);
    } else {
        const velmora::VerifyFileResult verified = velmora::verifyFile(options(), armor, data);
        QVERIFY2(verified.ok(), qPrintable(velmora::errorString(verified.error)));
        QCOMPARE(verified.signatures.size(), 1);
        QCOMPARE(verified.signatures.first().status, gpgme_error_t(0));
    }
}

void TestCryptFiles::cancelLeavesNoFile_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("decrypting");
    QTest::newRow("encrypt, new target") << false << false;
    QTest::newRow("encrypt over an old file") << true << false;
    QTest::newRow("decrypt") << false << true;
}

void TestCryptFiles::cancelLeavesNoFile()
{
    QFETCH(bool, targetExists);
    QFETCH(bool, decrypting);
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("input.bin"));
    const QString target = folder.filePath(QStringLiteral("input.bin.gpg"));
    QVERIFY(TestHome::writeFile(input, randomBytes(16 << 20)));
    if (decrypting) {
        // For decryption the target becomes the input. The plain file is removed so that the
        // folder holds the encrypted file alone and any output would show up in the listing.
        QVERIFY(velmora::encryptFile(options(), {TestKeys::bob}, input, target, false).ok());
        QVERIFY(QFile::remove(input));
    }
    if (targetExists)
        QVERIFY(TestHome::writeFile(target, "the old file"));
    // Taken after the setup and before the run, so the comparison at the end covers just what the
    // operation itself left behind.
    const QStringList before = filesIn(folder.path());

    velmora::Cancellation cancel;
    velmora::RunOptions run = options();
    run.cancel = &cancel;
    qint64 cancelledAt = -1;
    run.progress = [&](qint64 current, qint64 total) {
        // Cancels once, at the first report at or past the middle: with a total of 16777216 bytes,
        // that is from 8388608 on. The -1 in cancelledAt marks that it has not happened yet.
        if (cancelledAt < 0 && current * 2 >= total) {
            cancelledAt = current;
            cancel.cancel();
        }
    };
    // Both branches are turned into OperationResult to give the conditional one type. The full
    // results are temporaries, gone at the end of this statement, so nothing they held is alive
    // when the folder is listed.
    const velmora::OperationResult result =
        decrypting ? velmora::OperationResult(velmora::decryptFile(run, target, folder.path()))
                   : velmora::OperationResult(velmora::encryptFile(run, {TestKeys::bob}, input, target, false));
    QVERIFY2(result.cancelled(), qPrintable(velmora::errorString(result.error)));
    // Rules out a run that was never cancelled, where the value is still -1, and one cancelled at
    // the very first byte, before there was any output to clean up.
    QVERIFY(cancelledAt > 0);
    QCOMPARE(filesIn(folder.path()), before);
    if (targetExists)
        QCOMPARE(TestHome::readFile(target), QByteArray("the old file"));
}

void TestCryptFiles::writeFailures_data()
{
    QTest::addColumn<QString>("disk"); // "full" or "read-only"
    QTest::addColumn<int>("errnum");
    QTest::newRow("full disk") << QStringLiteral("full") << ENOSPC;
    // Root gets a file system mounted read-only, hence EROFS; another user gets a folder without
    // write permission, hence EACCES.
    QTest::newRow("read-only folder") << QStringLiteral("read-only") << (::geteuid() == 0 ? EROFS : EACCES);
}

void TestCryptFiles::writeFailures()
{
    QFETCH(QString, disk);
    QFETCH(int, errnum);
    const bool full = disk == QLatin1String("full");
    QTemporaryDir base;
    const QString input = base.filePath(QStringLiteral("input.bin"));
    // Two MiB of random bytes do not shrink, so the encrypted file cannot fit into 256 KiB. The
    // input lies outside the small disk and is written before any limit is set.
    QVERIFY(TestHome::writeFile(input, randomBytes(2 << 20)));
    // Declared after base, so it is destroyed first and the disk is unmounted before the temporary
    // folder is deleted.
    SmallDisk small(base.filePath(QStringLiteral("disk")), full ? "size=256k" : "ro,size=256k");
    QString folder = small.path();
    struct rlimit oldLimit;
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    if (folder.isEmpty()) {
        // Without a file system of our own: a file size limit for a full disk, a folder
        // without write permission for a read-only one.
        folder = base.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        if (full) {
            // Exceeding a file size limit is reported as EFBIG, not ENOSPC, so the expected value
            // from the row is replaced.
            errnum = EFBIG;
            // By default this signal ends the process when the limit is exceeded. Ignored, it lets
            // the write fail with an error that the core can report.
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = oldLimit;
            // Only the soft limit is lowered. A process without privileges may raise it again up
            // to the hard limit, which is how the old value is restored after the call.
            limit.rlim_cur = 256 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        } else {
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
            // Permission bits do not hold root back, so without a mounted file system there would
            // be no failure to observe.
            if (::geteuid() == 0)
                QSKIP("root writes into any folder, and no file system could be mounted");
        }
    }
    const QString target = folder + QStringLiteral("/input.bin.gpg");
    const velmora::EncryptFileResult result = velmora::encryptFile(options(), {TestKeys::bob}, input, target, false);
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    // The old limit is back in place before the checks start, because a failing QVERIFY returns at
    // once and would leave later tests with the small limit.
    QVERIFY(!result.ok());
    QVERIFY(!result.cancelled());
    QCOMPARE(result.problem.errnum, errnum);
    QVERIFY(result.problem.writing);
    // Either name is accepted, as the failure may be reported for the file to be written or for
    // the folder it goes into.
    QVERIFY2(result.problem.file == target || result.problem.file == folder, qPrintable(result.problem.file));
    QCOMPARE(filesIn(folder), QStringList());
}

void TestCryptFiles::noSecretKey()
{
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("for carol.txt"));
    QVERIFY(TestHome::writeFile(input, "only for carol"));
    QVERIFY(velmora::encryptFile(options(), {TestKeys::carol}, input, input + QStringLiteral(".gpg"), false).ok());
    const velmora::DecryptFileResult result =
        velmora::decryptFile(options(), input + QStringLiteral(".gpg"), folder.path());
    QCOMPARE(gpgme_err_code(result.error), GPG_ERR_NO_SECKEY);
    // Besides the error, the result has to name whom the message is for, so that a user can be
    // told whose key is needed.
    QVERIFY2(result.recipientsNamed.join(QLatin1Char(' ')).contains(QLatin1String("carol"), Qt::CaseInsensitive),
             qPrintable(result.recipientsNamed.join(QLatin1Char(' '))));
    QCOMPARE(filesIn(folder.path()),
             QStringList({QStringLiteral("for carol.txt"), QStringLiteral("for carol.txt.gpg")}));
}

void TestCryptFiles::safeNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
    QTest::newRow("unix path") << QStringLiteral("../../etc/passwd") << QStringLiteral("passwd");
    QTest::newRow("windows path") << QStringLiteral("C:\\Users\\x\\evil.exe") << QStringLiteral("evil.exe");
    QTest::newRow("control characters") << QStringLiteral("a\nb\x1b[2Jc.txt") << QStringLiteral("ab[2Jc.txt");
    QTest::newRow("dot dot") << QStringLiteral("..") << QString();
    QTest::newRow("trailing slash") << QStringLiteral("folder/") << QString();
    QTest::newRow("console") << QStringLiteral("_CONSOLE") << QString();
    QTest::newRow("longer than a file name can be") << QString(128, QChar(0xe9)) << QString();
    QTest::newRow("as long as a file name can be") << QString(127, QChar(0xe9)) << QString(127, QChar(0xe9));
}

void TestCryptFiles::safeNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, safe);
    QCOMPARE(velmora::safeFileName(stored), safe);
}

// GnuPG keeps 255 bytes of a long name, cutting a character in two: the name left is one the
// folder takes, without the broken character.
void TestCryptFiles::storedNameCutByTheEngine()
{
    const QString plain = path(QStringLiteral("long.txt"));
    QVERIFY(TestHome::writeFile(plain, "long name\n"));
    QTemporaryDir out;
    const QString message = out.filePath(QStringLiteral("long.gpg"));
    QCOMPARE(m_home->gpg({QStringLiteral("--trust-model"), QStringLiteral("always"), QStringLiteral("-r"),
                          TestKeys::bob, QStringLiteral("--set-filename"), QString(2000, QChar(0xe9)),
                          QStringLiteral("-o"), message, QStringLiteral("--encrypt"), plain}),
             0);
    velmora::DecryptFileResult result = velmora::decryptFile(options(), message, out.path());
    QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
    QCOMPARE(result.storedName, QString(127, QChar(0xe9)));
    QVERIFY(result.staged->commit(out.filePath(result.storedName), false));
    QCOMPARE(TestHome::readFile(out.filePath(result.storedName)), QByteArray("long name\n"));
}

void TestCryptFiles::kinds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    // This row passes a real path, which the last branch of kinds() reads from disk. The other
    // values of the column are labels that kinds() turns into bytes.
    const QString bobKey = TestHome::dataFile(TestKeys::bobFile);
    QTest::newRow("armored key") << bobKey << int(velmora::FileKind::Key);
    QTest::newRow("binary key") << QStringLiteral("binary-key") << int(velmora::FileKind::Key);
    QTest::newRow("armored message") << QStringLiteral("armored-message") << int(velmora::FileKind::Message);
    QTest::newRow("binary message") << QStringLiteral("binary-message") << int(velmora::FileKind::Message);
    QTest::newRow("binary signature") << QStringLiteral("binary-signature") << int(velmora::FileKind::Signature);
    QTest::newRow("armored signature") << QStringLiteral("armored-signature") << int(velmora::FileKind::Signature);
    QTest::newRow("clear-signed") << QStringLiteral("clear-signed") << int(velmora::FileKind::ClearSigned);
    QTest::newRow("text") << QStringLiteral("text") << int(velmora::FileKind::Text);
    QTest::newRow("png") << QStringLiteral("png") << int(velmora::FileKind::Binary);
}

void TestCryptFiles::kinds()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QByteArray bytes;
    const QStringList bob{QStringLiteral("-u"), TestKeys::bob};
    if (file == QLatin1String("binary-key"))
        QCOMPARE(m_home->gpg({QStringLiteral("--export"), TestKeys::bob}, QByteArray(), &bytes), 0);
    else if (file == QLatin1String("armored-message"))
        bytes = "Some words first\n\n" + m_home->encryptFor({TestKeys::bob}, "hello");
    else if (file == QLatin1String("binary-message"))
        QCOMPARE(m_home->gpg({QStringLiteral("-r"), TestKeys::bob, QStringLiteral("--trust-model"),
                              QStringLiteral("always"), QStringLiteral("-e")},
                             "hello", &bytes),
                 0);
    else if (file == QLatin1String("binary-signature"))
        QCOMPARE(m_home->gpg(bob + QStringList{QStringLiteral("--detach-sign")}, "hello", &bytes), 0);
    else if (file == QLatin1String("armored-signature"))
        QCOMPARE(m_home->gpg(bob + QStringList{QStringLiteral("-a"), QStringLiteral("--detach-sign")}, "hello", &bytes),
                 0);
    else if (file == QLatin1String("clear-signed"))
        QCOMPARE(m_home->gpg(bob + QStringList{QStringLiteral("--clearsign")}, "hello", &bytes), 0);
    else if (file == QLatin1String("text"))
        bytes = "Dear Bob, a line like -----BEGIN PGP MESSAGE----- in its middle starts nothing.\n";
    else if (file == QLatin1String("png"))
        bytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray(20, '\0');
    else
        bytes = TestHome::readFile(file);
    // Guards against input that could not be made or read, which would otherwise be classified as
    // if it were a real sample.
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(int(velmora::classifyFile(bytes)), kind);
}

QTEST_GUILESS_MAIN(TestCryptFiles)
#include "tst_cryptfiles.moc"
