/*
 * Tests how staged files get their name and how leftovers of dead runs are cleared, all in
 * temporary folders. commits() goes through the whole life of one: open, write, rewind, read back,
 * commit. crashLeavesNothing() kills a child process in the middle of staging, and leftovers()
 * plants files by hand; both then open a new staging in the same folder, since it is that open()
 * which sweeps, and look at what is left.
 */
#include "stagedfile.h"
#include "testhome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Temporary names start with a dot, so without QDir::Hidden the leftovers would not be seen.
// Sorting by name gives lists that can be compared directly.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Staged files: named only when complete, and nothing left behind by a run that crashed.
class TestStagedFile : public QObject
{
    Q_OBJECT

private slots:
    void commits_data();
    void commits();
    void crashLeavesNothing();
    void leftovers_data();
    void leftovers();
};

void TestStagedFile::commits_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("error");
    QTest::newRow("new name") << false << false << 0;
    QTest::newRow("name taken") << true << false << EEXIST;
    QTest::newRow("replacing") << true << true << 0;
    QTest::newRow("replacing nothing") << false << true << 0;
}

void TestStagedFile::commits()
{
    QFETCH(bool, targetExists);
    QFETCH(bool, replace);
    QFETCH(int, error);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("out put.txt"));
    if (targetExists) {
        QVERIFY(TestHome::writeFile(target, "old"));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
    }
    velmora::StagedFile staged;
    QVERIFY(staged.open(folder.path()));
    QVERIFY(staged.write("first", 5));
    QVERIFY(staged.rewind());
    // These 8 bytes cover all 5 of the first write, so the file must hold just the new text.
    QVERIFY(staged.write("new text", 8));
    QCOMPARE(staged.head(3), QByteArray("new"));
    QCOMPARE(staged.head(100), QByteArray("new text"));
    // Until it is committed the file is not seen under any name but a hidden temporary one.
    for (const QString &name : filesIn(folder.path()))
        QVERIFY2(name == QLatin1String("out put.txt") || velmora::StagedFile::isTemporaryName(name), qPrintable(name));

    QCOMPARE(staged.commit(target, replace), error == 0);
    QCOMPARE(staged.error(), error);
    QCOMPARE(TestHome::readFile(target), QByteArray(error ? "old" : "new text"));
    // The old file had mode 0640, and replacing it must not let others read the new one.
    if (targetExists && replace)
        QCOMPARE(QFileInfo(target).permissions() & QFileDevice::ReadOther, QFileDevice::Permissions());
    if (error) {
        // A refused name leaves the file staged: it may still get another.
        QVERIFY(staged.commit(folder.filePath(QStringLiteral("other.txt")), false));
        QCOMPARE(TestHome::readFile(folder.filePath(QStringLiteral("other.txt"))), QByteArray("new text"));
    }
    QStringList expected{QStringLiteral("out put.txt")};
    // The listing is sorted by name and "other.txt" comes before "out put.txt", hence the prepend.
    if (error)
        expected.prepend(QStringLiteral("other.txt"));
    QCOMPARE(filesIn(folder.path()), expected);
}

void TestStagedFile::crashLeavesNothing()
{
    QTemporaryDir folder;
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        velmora::StagedFile staged;
        const QByteArray piece(1 << 16, 'x');
        // The byte tells the parent that the file is open and holds 64 KiB, so the kill hits a
        // staging under way.
        if (staged.open(folder.path()) && staged.write(piece.constData(), size_t(piece.size())))
            (void)!::write(ready[1], "w", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char written = 0;
    const bool wrote = ::read(ready[0], &written, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Checked only after the child is killed and reaped: a failing QVERIFY returns at once and
    // would leave the child behind.
    QVERIFY(wrote);
    // Where the file system has no unnamed files, the next staging in the folder clears up.
    const QStringList left = filesIn(folder.path());
    for (const QString &name : left) {
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        // open() spares recent files, so the leftover is dated an hour back; UTIME_OMIT leaves the
        // access time as it is.
        struct timespec old[2] = {{0, UTIME_OMIT}, {QDateTime::currentSecsSinceEpoch() - 3600, 0}};
        QVERIFY(::utimensat(AT_FDCWD, path.constData(), old, 0) == 0);
    }
    velmora::StagedFile next;
    QVERIFY(next.open(folder.path()));
    next.discard();
    QCOMPARE(filesIn(folder.path()), QStringList());
}

void TestStagedFile::leftovers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("removed");
    QTest::newRow("left by a crash") << QStringLiteral(".velmora-Ab3dE6gH.part") << 3600 << false << true;
    // Same name and age as the row before, so the lock alone must save it.
    QTest::newRow("still written") << QStringLiteral(".velmora-Ab3dE6gH.part") << 3600 << true << false;
    QTest::newRow("just made") << QStringLiteral(".velmora-Ab3dE6gH.part") << 0 << false << false;
    // Prefix and suffix match, so only the middle part can show that this is no temporary name.
    QTest::newRow("the user's file") << QStringLiteral(".velmora-notes.part") << 3600 << false << false;
    QTest::newRow("another name") << QStringLiteral("velmora-Ab3dE6gH.part") << 3600 << false << false;
}

void TestStagedFile::leftovers()
{
    QFETCH(QString, name);
    QFETCH(int, ageSeconds);
    QFETCH(bool, locked);
    QFETCH(bool, removed);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QVERIFY(TestHome::writeFile(path, "part of something"));
    const QByteArray encoded = QFile::encodeName(path);
    struct timespec times[2] = {{0, UTIME_OMIT}, {QDateTime::currentSecsSinceEpoch() - ageSeconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, encoded.constData(), times, 0) == 0);
    // flock() belongs to the open file description, so a lock taken here also holds against
    // another descriptor in the same process. It must stay open until the sweep is over.
    const int holder = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    if (locked)
        QVERIFY(::flock(holder, LOCK_EX | LOCK_NB) == 0);

    velmora::StagedFile staged;
    QVERIFY(staged.open(folder.path()));
    staged.discard();
    ::close(holder);
    QCOMPARE(!QFileInfo::exists(path), removed);
}

QTEST_GUILESS_MAIN(TestStagedFile)
#include "tst_stagedfile.moc"
