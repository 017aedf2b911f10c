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

QTEST_GUILESS_MAIN(TestCryptCoreSign)
#include "tst_cryptcore_sign.moc"
