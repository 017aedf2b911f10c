/*
 * Checks which folders and engine path AppLayout picks for a given application folder, and where
 * the user's own data goes. The slots ending in _data supply rows, and QtTest runs the slot of the
 * same name once for each. forAppDir builds the row's folders under a temporary folder, asks for
 * the layout and compares its paths. Both tests steer the result through XDG_DATA_HOME, which
 * belongs to the whole process, so each sets or clears it before asking and clears it at its end.
 */
#include "applayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Where the program looks for its files and keeps the keyring, for each way it is laid out.
class TestAppLayout : public QObject
{
    Q_OBJECT

private slots:
    void forAppDir_data();
    void forAppDir();
    void userDataDir_data();
    void userDataDir();
};

void TestAppLayout::forAppDir_data()
{
    // Each row below must give its values in the order of these columns and with exactly their
    // types, since QFETCH looks them up by name and type.
    QTest::addColumn<QStringList>("made");  // folders made under the temporary folder
    QTest::addColumn<QString>("appDir");    // relative to it
    QTest::addColumn<bool>("readOnly");     // the application folder is not the user's to write
    QTest::addColumn<QString>("dataDir");   // relative; "" for the application folder
    QTest::addColumn<bool>("systemEngine"); // the engine is the system's, not bin/gpg
    QTest::addColumn<bool>("perUser");

    QTest::newRow("build tree or portable folder") << QStringList{QStringLiteral("v/icons"), QStringLiteral("v/bin")}
                                                   << QStringLiteral("v") << false << QString() << false << false;
    QTest::newRow("a folder with its keyring") << QStringList{QStringLiteral("v/icons"), QStringLiteral("v/keydb")}
                                               << QStringLiteral("v") << false << QString() << false << false;
    // Here bin has no icons folder of its own, but ../share/velmora/icons exists; the row "a
    // folder named bin" has icons inside bin and so counts as a plain folder.
    QTest::newRow("system installation") << QStringList{QStringLiteral("usr/bin"),
                                                        QStringLiteral("usr/share/velmora/icons")}
                                         << QStringLiteral("usr/bin") << false << QStringLiteral("usr/share/velmora")
                                         << true << true;
    // A folder that happens to be called bin is still a folder.
    QTest::newRow("a folder named bin") << QStringList{QStringLiteral("x/bin/icons")} << QStringLiteral("x/bin")
                                        << false << QString() << false << false;
    // Only the user's files move away in this case: the data and the engine are still expected in
    // the application folder.
    QTest::newRow("a folder the user cannot write")
        << QStringList{QStringLiteral("opt/velmora/icons")} << QStringLiteral("opt/velmora") << true << QString()
        << false << true;
}

void TestAppLayout::forAppDir()
{
    QFETCH(QStringList, made);
    QFETCH(QString, appDir);
    QFETCH(bool, readOnly);
    QFETCH(QString, dataDir);
    QFETCH(bool, systemEngine);
    QFETCH(bool, perUser);
    if (readOnly && ::geteuid() == 0)
        QSKIP("root may write any folder; scripts/check-install runs this case as another user");
    QTemporaryDir tmp;
    QTemporaryDir data;
    QVERIFY(tmp.isValid() && data.isValid());
    for (const QString &dir : made)
        QVERIFY(QDir(tmp.path()).mkpath(dir));
    const QString app = tmp.filePath(appDir);
    if (readOnly)
        QVERIFY(QFile::setPermissions(app, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));

    const velmora::AppLayout layout = velmora::AppLayout::forAppDir(app);
    // Write permission comes back before the first comparison, because a failing QCOMPARE leaves
    // the function at once and the temporary folder could then not be emptied.
    QFile::setPermissions(app, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(layout.dataDir, dataDir.isEmpty() ? app : tmp.filePath(dataDir));
    if (systemEngine) {
        QVERIFY2(QFileInfo(layout.enginePath).isExecutable(), qPrintable(layout.enginePath));
        QVERIFY(!layout.enginePath.startsWith(tmp.path()));
    } else {
        // Only the path is compared. No row makes a bin/gpg file, so the layout has to name the
        // engine without finding it there.
        QCOMPARE(layout.enginePath, app + QStringLiteral("/bin/gpg"));
    }
    QCOMPARE(layout.perUser, perUser);
    // With perUser the keyring is expected in velmora/keydb under XDG_DATA_HOME, otherwise in
    // keydb directly under the application folder, and userDir is then empty.
    const QString keep = perUser ? data.path() + QStringLiteral("/velmora") : app;
    QCOMPARE(layout.userDir, perUser ? keep : QString());
    QCOMPARE(layout.homeDir, keep + QStringLiteral("/keydb"));
    QCOMPARE(layout.settingsDir, keep + QStringLiteral("/settings"));
    // Looking made nothing.
    QVERIFY(QDir(data.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    qunsetenv("XDG_DATA_HOME");
}

void TestAppLayout::userDataDir_data()
{
    QTest::addColumn<QByteArray>("xdgDataHome");
    QTest::addColumn<QString>("expected"); // "~" stands for HOME
    QTest::newRow("XDG_DATA_HOME") << QByteArray("/tmp/elsewhere") << QStringLiteral("/tmp/elsewhere/velmora");
    QTest::newRow("unset") << QByteArray() << QStringLiteral("~/.local/share/velmora");
}

void TestAppLayout::userDataDir()
{
    QFETCH(QByteArray, xdgDataHome);
    QFETCH(QString, expected);
    // An empty value means unset, so a variable inherited from the caller's environment cannot
    // decide the second row.
    if (xdgDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgDataHome);
    expected.replace(QLatin1Char('~'), QDir::homePath());
    QCOMPARE(velmora::AppLayout::userDataDir(), expected);
    qunsetenv("XDG_DATA_HOME");
}

QTEST_GUILESS_MAIN(TestAppLayout)
#include "tst_applayout.moc"
