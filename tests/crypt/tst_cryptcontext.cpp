#include "cryptcontext.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

class TestCryptContext : public QObject
{
    Q_OBJECT

private slots:
    void pathsFromApplicationDirectory();
    void createsKeyringWithoutAgentCache();
};

void TestCryptContext::pathsFromApplicationDirectory()
{
    TestHome home;
    QVERIFY(home.isValid());
    CryptContext ctx(home.appDir());
    QCOMPARE(ctx.enginePath(), home.appDir() + QStringLiteral("/bin/gpg"));
    QCOMPARE(ctx.homeDir(), home.appDir() + QStringLiteral("/keydb"));
}

void TestCryptContext::createsKeyringWithoutAgentCache()
{
    TestHome home(TestHome::Options{QString(), true, true, false});
    QVERIFY(home.isValid());
    QVERIFY(!QFileInfo::exists(home.homeDir()));
    CryptContext ctx(home.appDir());
    const QFileInfo keydb(home.homeDir());
    QVERIFY(keydb.isDir());
    // Owner only: the engine refuses a keyring that others can read.
    QCOMPARE(int(keydb.permissions() & 0x7077), 0x7000);
    QFile conf(home.homeDir() + QStringLiteral("/gpg-agent.conf"));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    const QByteArray text = conf.readAll();
    QVERIFY(text.contains("default-cache-ttl 0\n"));
    QVERIFY(text.contains("max-cache-ttl 0\n"));
}

QTEST_MAIN(TestCryptContext)
#include "tst_cryptcontext.moc"
