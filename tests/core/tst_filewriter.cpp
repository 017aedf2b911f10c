#include "filewriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

class TestFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void fullDiskKeepsOldFile();
};

void TestFileWriter::writes_data()
{
    QTest::addColumn<QByteArray>("old"); // empty: no file there before
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ownerOnly");
    QTest::newRow("new file") << QByteArray() << QByteArray("hello\r\n\0tail", 13) << false;
    QTest::newRow("replaces") << QByteArray("old text") << QByteArray("new") << false;
    QTest::newRow("empty") << QByteArray("old text") << QByteArray() << false;
    QTest::newRow("secret") << QByteArray() << QByteArray("-----BEGIN PGP PRIVATE KEY BLOCK-----") << true;
}

void TestFileWriter::writes()
{
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ownerOnly);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ä file.txt"));
    if (!old.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    QString error;
    QVERIFY2(velmora::writeFileAtomically(path, bytes, ownerOnly, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    if (ownerOnly)
        QCOMPARE(file.permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A folder that is not there is an error with a reason.
    QVERIFY(!velmora::writeFileAtomically(dir.filePath(QStringLiteral("gone/x")), bytes, false, &error));
    QVERIFY(!error.isEmpty());
}

void TestFileWriter::fullDiskKeepsOldFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.asc"));
    const QByteArray old(100, 'o');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    // A file size limit fails the write part way, as a full disk does: here only when the file's
    // buffer is written out, which commit() alone does not report. Only the soft limit is
    // lowered, so it can be raised again.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written = velmora::writeFileAtomically(path, QByteArray(10000, 'n'), true, &error);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);

    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
#else
    QSKIP("needs a file size limit");
#endif
}

QTEST_GUILESS_MAIN(TestFileWriter)
#include "tst_filewriter.moc"
