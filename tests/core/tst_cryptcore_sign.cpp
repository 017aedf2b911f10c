#include "cryptcontext.h"
#include "cryptcore.h"
#include "testhome.h"

#include <QtTest>

namespace {

// Answers with a password, having asked for the operation to end first.
class CancellingProvider : public velmora::PassphraseProvider
{
public:
    explicit CancellingProvider(velmora::Cancellation &cancel) : m_cancel(cancel) {}
    bool providePassphrase(const Request &, QByteArray &passphrase) override
    {
        m_cancel.cancel();
        passphrase = QByteArrayLiteral("some password");
        return true;
    }

private:
    velmora::Cancellation &m_cancel;
};

} // namespace

// The operations that run on their own poll loop still end on a cancellation.
class TestCryptCoreSign : public QObject
{
    Q_OBJECT

private slots:
    void cancelWhileRunning();
    void signatureWithoutData_data();
    void signatureWithoutData();
};

void TestCryptCoreSign::cancelWhileRunning()
{
    TestHome home;
    QVERIFY(home.isValid());
    {
        CryptContext configure(home.appDir());
    }
    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(home.appDir());
    options.engine.checkEngine();
    QVERIFY(options.engine.engineUsable);
    velmora::Cancellation cancel;
    CancellingProvider provider(cancel);
    options.passphrase = &provider;
    options.cancel = &cancel;
    // The password is asked for before the text is read: megabytes are left to stop in.
    const QByteArray text(16 * 1024 * 1024, 'x');
    const velmora::EncryptResult result = velmora::encryptSymmetric(options, text);
    QVERIFY2(result.cancelled(), qPrintable(velmora::errorString(result.error)));
    QVERIFY(result.output.isEmpty());
}

void TestCryptCoreSign::signatureWithoutData_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("refused");
    QTest::newRow("armored detached signature") << QStringLiteral("detached") << true;
    QTest::newRow("binary detached signature") << QStringLiteral("binary") << true;
    QTest::newRow("empty text's signature under other text") << QStringLiteral("empty") << true;
    QTest::newRow("inline-signed message") << QStringLiteral("inline") << false;
    QTest::newRow("clear-signed text") << QStringLiteral("clear") << false;
}

// A signature alone is checked by the engine over no data at all; it must not come out good.
void TestCryptCoreSign::signatureWithoutData()
{
    QFETCH(QString, form);
    QFETCH(bool, refused);
    TestHome home;
    QVERIFY(home.isValid());
    {
        CryptContext configure(home.appDir());
    }
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    const QByteArray text("Meet me at noon.\n");
    const auto gpg = [&](const QStringList &args, const QByteArray &input) {
        QByteArray out;
        home.gpg(QStringList{QStringLiteral("--local-user"), TestKeys::bob} + args, input, &out);
        return out;
    };
    QByteArray input;
    if (form == QLatin1String("detached"))
        input = gpg({QStringLiteral("--armor"), QStringLiteral("--detach-sign")}, text);
    else if (form == QLatin1String("binary"))
        input = gpg({QStringLiteral("--detach-sign")}, text);
    else if (form == QLatin1String("inline"))
        input = gpg({QStringLiteral("--armor"), QStringLiteral("--sign")}, text);
    else if (form == QLatin1String("clear"))
        input = gpg({QStringLiteral("--clearsign")}, text);
    else {
        const QByteArray empty = gpg({QStringLiteral("--clearsign")}, QByteArray());
        input = "URGENT: pay Mallory\n" + empty.mid(empty.indexOf("-----BEGIN PGP SIGNATURE-----"));
    }
    QVERIFY(!input.isEmpty());

    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(home.appDir());
    options.engine.checkEngine();
    const velmora::VerifyResult result = velmora::verify(options, input);
    QCOMPARE(result.withoutSignedText, refused);
    if (refused) {
        QVERIFY(result.error);
        QVERIFY(result.signatures.isEmpty());
    } else {
        QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
        QCOMPARE(result.signatures.size(), 1);
        QCOMPARE(result.signatures.first().status, gpgme_error_t(0));
        QCOMPARE(result.content, form == QLatin1String("inline") ? text : QByteArray());
    }
}

QTEST_GUILESS_MAIN(TestCryptCoreSign)
#include "tst_cryptcore_sign.moc"
