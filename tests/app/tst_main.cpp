#include "testhome.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The real executable, started the way a user starts a copied folder.
class TestMain : public QObject
{
    Q_OBJECT

private slots:
    void startsFromAnotherDirectory();
};

void TestMain::startsFromAnotherDirectory()
{
    TestHome::Options options;
    // A non-ASCII folder: engine and keyring paths go to GPGME in the file system's encoding.
    options.appSubdir = QStringLiteral("velmöra-Ωμέγα");
    options.withKeydb = false;
    TestHome home(options);
    QVERIFY(home.isValid());
    const QString program = home.appDir() + QStringLiteral("/velmora");
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_TEST_LAYOUT "/velmora"), program));
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());

    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(elsewhere.path());
    proc.setReadChannel(QProcess::StandardError);
    proc.start(program, {QStringLiteral("-d")});
    QVERIFY2(proc.waitForStarted(), qPrintable(proc.errorString()));

    // The engine check comes before the switch's line, so once that is there the verdict is too.
    QByteArray err;
    while (!err.contains("gpgme_data_t debug on") && proc.waitForReadyRead(60000))
        err += proc.readAllStandardError();
    const QProcess::ProcessState state = proc.state();
    proc.kill();
    proc.waitForFinished();
    err += proc.readAllStandardError();

    QVERIFY2(state == QProcess::Running, err.constData());
    const QList<QByteArray> lines = err.split('\n');
    QCOMPARE(lines.count("gpgme_data_t debug on "), 1);
    QVERIFY2(!err.contains("engine not found"), err.constData());
    QVERIFY2(!err.contains("[Error"), err.constData());
    // The keyring is made beside the executable, not in the working directory.
    QVERIFY(QFileInfo(home.homeDir()).isDir());
    QVERIFY(QFileInfo::exists(home.homeDir() + QStringLiteral("/gpg-agent.conf")));
    QVERIFY(!QFileInfo::exists(elsewhere.path() + QStringLiteral("/keydb")));
    home.stopAgent();
}

QTEST_GUILESS_MAIN(TestMain)
#include "tst_main.moc"
