#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "testhome.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

const QString wrongLine = QStringLiteral("<i>Wrong password.</i><br><br>\n\n");

QString promptFor(const QString &userId)
{
    return QStringLiteral("<b>Enter Password for</b><br>\n ") + userId + QLatin1Char('\n');
}

struct Answer
{
    bool answered = false;
    QByteArray passphrase;
};

// One request as an operation makes it of the engine's prompt; settled: the engine then took the answer.
Answer ask(CryptContext &ctx, const QString &hint, bool previousWasBad, bool symmetric = false, bool settled = true)
{
    velmora::PassphraseProvider::Request request;
    request.userIdHint = hint;
    request.previousWasBad = previousWasBad;
    request.symmetric = symmetric;
    Answer answer;
    answer.answered = ctx.providePassphrase(request, answer.passphrase);
    ctx.passphraseSettled(answer.answered && settled);
    return answer;
}

// The password dialog as the user meets it: over the window, titled, masked, empty; then typed into.
DialogAnswerer::Handler typeIntoPasswordDialog(const QString &text, const QWidget *window, bool *wellFormed)
{
    return [text, window, wellFormed](QWidget *w) {
        auto *input = qobject_cast<QInputDialog *>(w);
        *wellFormed = input && input->parentWidget() == window &&
                      input->windowTitle() == QLatin1String("Enter Password") &&
                      input->textEchoMode() == QLineEdit::Password && input->textValue().isEmpty();
        DialogAnswerer::acceptInput(text)(w);
    };
}

// A keyring with one secret key and a message for it made by the gpg command.
struct SecretKeyHome
{
    TestHome home;
    QByteArray plaintext = "for your eyes only\n";
    QByteArray message;

    bool setUp(const QString &keyFile, const QString &keyId)
    {
        if (!home.isValid() || !home.importKeys({keyFile}))
            return false;
        message = home.encryptFor({keyId}, plaintext);
        return !message.isEmpty();
    }
};

} // namespace

class TestCryptContextPrompt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase() { m_aliceHome.reset(); }

    void labelFromHint_data();
    void labelFromHint();
    void answerGiven_data();
    void answerGiven();
    void keptPassphraseAnswersWithoutDialog();
    void clearPassphrase();
    void freshRequestIsAsked_data();
    void freshRequestIsAsked();

    void firstDecryptionAsksForUserId_data();
    void firstDecryptionAsksForUserId();
    void keptForNextDecryption();
    void wrongThenRightPassword();
    void threeWrongPasswordsFail();
    void keptPasswordForAnotherKey();
    void keptOnlyWhenAccepted_data();
    void keptOnlyWhenAccepted();

private:
    TestHome *m_home = nullptr;
    std::unique_ptr<SecretKeyHome> m_aliceHome;
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

void TestCryptContextPrompt::init()
{
    guard = std::make_unique<DialogAnswerer>();
    m_home = new TestHome;
    QVERIFY(m_home->isValid());
}

void TestCryptContextPrompt::cleanup()
{
    const QString unexpected = DialogAnswerer::finish(guard);
    delete m_home;
    m_home = nullptr;
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestCryptContextPrompt::labelFromHint_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("previousWasBad");
    QTest::addColumn<bool>("symmetric");
    QTest::addColumn<QString>("label");

    QTest::newRow("key id and user id") << QStringLiteral("DF9E24CBCA57EA47 Alice Example <alice@example.org>") << false
                                        << false
                                        << promptFor(QStringLiteral("Alice Example &lt;alice@example.org&gt;"));
    QTest::newRow("rejected before") << QStringLiteral("DF9E24CBCA57EA47 Alice") << true << false
                                     << wrongLine + promptFor(QStringLiteral("Alice"));
    QTest::newRow("no hint") << QString() << false << false << QString();
    QTest::newRow("no hint, rejected before") << QString() << true << false << wrongLine;
    QTest::newRow("no space") << QStringLiteral("DF9E24CBCA57EA47") << false << false
                              << QStringLiteral("<b>Enter Password for</b><br>\nDF9E24CBCA57EA47\n");
    QTest::newRow("markup in user id") << QStringLiteral("13F05486B0AE8624 <b>Mallory</b> & co") << false << false
                                       << promptFor(QStringLiteral("&lt;b&gt;Mallory&lt;/b&gt; &amp; co"));
    QTest::newRow("non-ASCII user id") << QStringLiteral("6E1C0031E175D69D Erin Ünicode") << false << false
                                       << promptFor(QStringLiteral("Erin Ünicode"));
    QTest::newRow("password-only message")
        << QString() << false << true << QStringLiteral("This message is protected by a password.\n");
}

void TestCryptContextPrompt::labelFromHint()
{
    QFETCH(QString, hint);
    QFETCH(bool, previousWasBad);
    QFETCH(bool, symmetric);
    QFETCH(QString, label);

    CryptContext ctx(m_home->appDir());
    QWidget window;
    ctx.setDialogParent(&window);
    DialogAnswerer answerer;
    bool wellFormed = false;
    answerer.enqueue(typeIntoPasswordDialog(QStringLiteral("pw"), &window, &wellFormed));
    const Answer answer = ask(ctx, hint, previousWasBad, symmetric);

    QVERIFY(answer.answered);
    QCOMPARE(answer.passphrase, QByteArray("pw"));
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(wellFormed);
    QCOMPARE(answerer.seen().at(0).text, label);
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextPrompt::answerGiven_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QByteArray>("passphrase");
    QTest::addColumn<bool>("kept");

    QTest::newRow("typed") << true << QStringLiteral("secret") << true << QByteArray("secret") << true;
    QTest::newRow("empty field") << true << QString() << true << QByteArray() << false;
    QTest::newRow("cancelled") << false << QStringLiteral("typed, then cancelled") << false << QByteArray() << false;
    // Under Latin-1 each of these would have become "?".
    QTest::newRow("beyond Latin-1") << true << TestKeys::erinPass << true << TestKeys::erinPass.toUtf8() << true;
}

void TestCryptContextPrompt::answerGiven()
{
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(bool, answered);
    QFETCH(QByteArray, passphrase);
    QFETCH(bool, kept);

    CryptContext ctx(m_home->appDir());
    DialogAnswerer answerer;
    if (accept) {
        answerer.enqueue(DialogAnswerer::acceptInput(typed));
    } else {
        answerer.enqueue([typed](QWidget *w) {
            if (auto *input = qobject_cast<QInputDialog *>(w))
                input->setTextValue(typed);
            DialogAnswerer::reject()(w);
        });
    }
    const Answer answer = ask(ctx, QStringLiteral("DF9E24CBCA57EA47 Alice"), false);

    QCOMPARE(answer.answered, answered);
    QCOMPARE(answer.passphrase, passphrase);
    QCOMPARE(ctx.hasPassphrase(), kept);
    QCOMPARE(answerer.seen().size(), 1);

    // Nothing kept: the next request asks again.
    if (!kept) {
        answerer.enqueue(DialogAnswerer::acceptInput(QStringLiteral("again")));
        QCOMPARE(ask(ctx, QStringLiteral("DF9E24CBCA57EA47 Alice"), false).passphrase, QByteArray("again"));
        QCOMPARE(answerer.seen().size(), 2);
    }
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextPrompt::keptPassphraseAnswersWithoutDialog()
{
    const QString alice = QStringLiteral("DF9E24CBCA57EA47 Alice");
    CryptContext ctx(m_home->appDir());
    DialogAnswerer answerer;
    // Typed, but the operation ended without the engine taking it: not kept.
    answerer.enqueue(DialogAnswerer::acceptInput(QStringLiteral("unsure")));
    QCOMPARE(ask(ctx, alice, false, false, false).passphrase, QByteArray("unsure"));
    QVERIFY(!ctx.hasPassphrase());

    answerer.enqueue(DialogAnswerer::acceptInput(QStringLiteral("first")));
    QCOMPARE(ask(ctx, alice, false).passphrase, QByteArray("first"));
    QVERIFY(ctx.hasPassphrase());

    const Answer again = ask(ctx, alice, false);
    QVERIFY(again.answered);
    QCOMPARE(again.passphrase, QByteArray("first"));
    QCOMPARE(answerer.seen().size(), 2);

    // A rejected answer drops the kept one before the user is asked.
    answerer.enqueue(DialogAnswerer::reject());
    const Answer rejected = ask(ctx, alice, true);
    QVERIFY(!rejected.answered);
    QVERIFY(rejected.passphrase.isEmpty());
    QVERIFY(!ctx.hasPassphrase());
    QCOMPARE(answerer.seen().size(), 3);
    QVERIFY(answerer.seen().at(2).text.startsWith(wrongLine));
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextPrompt::clearPassphrase()
{
    const QString alice = QStringLiteral("DF9E24CBCA57EA47 Alice");
    CryptContext ctx(m_home->appDir());
    ctx.clearPassphrase();
    QVERIFY(!ctx.hasPassphrase());

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::acceptInput(QStringLiteral("kept")));
    QCOMPARE(ask(ctx, alice, false).passphrase, QByteArray("kept"));
    QVERIFY(ctx.hasPassphrase());

    ctx.clearPassphrase();
    QVERIFY(!ctx.hasPassphrase());
    answerer.enqueue(DialogAnswerer::acceptInput(QStringLiteral("new")));
    QCOMPARE(ask(ctx, alice, false).passphrase, QByteArray("new"));
    QCOMPARE(answerer.seen().size(), 2);
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextPrompt::freshRequestIsAsked_data()
{
    QTest::addColumn<bool>("previousWasBad");
    QTest::newRow("first request") << false;
    QTest::newRow("after a wrong answer") << true;
}

// A change to a key asks the user even with a password kept from a decryption, and neither
// takes nor drops the kept one.
void TestCryptContextPrompt::freshRequestIsAsked()
{
    QFETCH(bool, previousWasBad);
    CryptContext ctx(m_home->appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::acceptInput(QStringLiteral("kept")));
    QCOMPARE(ask(ctx, QStringLiteral("DF9E24CBCA57EA47 Alice"), false).passphrase, QByteArray("kept"));
    QVERIFY(ctx.hasPassphrase());

    velmora::PassphraseProvider::Request request;
    request.userIdHint = QStringLiteral("DF9E24CBCA57EA47 Alice Example <alice@example.org>");
    request.previousWasBad = previousWasBad;
    request.fresh = true;
    bool wellFormed = false;
    answerer.enqueue(typeIntoPasswordDialog(QStringLiteral("typed now"), nullptr, &wellFormed));
    QByteArray answer;
    QVERIFY(static_cast<velmora::PassphraseProvider &>(ctx).providePassphrase(request, answer));
    QCOMPARE(answer, QByteArray("typed now"));
    QCOMPARE(answerer.seen().size(), 2);
    QVERIFY(wellFormed);
    QCOMPARE(answerer.seen().at(1).text, (previousWasBad ? wrongLine : QString()) +
                                             promptFor(QStringLiteral("Alice Example &lt;alice@example.org&gt;")));
    ctx.passphraseSettled(true);
    QCoreApplication::processEvents();
    // The kept one still answers a decryption's request, unchanged.
    QVERIFY(ctx.hasPassphrase());
    QCOMPARE(ask(ctx, QStringLiteral("DF9E24CBCA57EA47 Alice"), false).passphrase, QByteArray("kept"));
    QCOMPARE(answerer.seen().size(), 2);
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextPrompt::firstDecryptionAsksForUserId_data()
{
    QTest::addColumn<QString>("keyFile");
    QTest::addColumn<QString>("keyId");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("label");

    QTest::newRow("alice") << TestKeys::aliceFile << TestKeys::alice << TestKeys::alicePass
                           << promptFor(QStringLiteral("Alice Example &lt;alice@example.org&gt;"));
    QTest::newRow("markup in user id") << TestKeys::malloryFile << TestKeys::mallory << TestKeys::malloryPass
                                       << promptFor(
                                              QStringLiteral("&lt;b&gt;Mallory&lt;/b&gt; &lt;mallory@example.org&gt;"));
    QTest::newRow("password beyond Latin-1") << TestKeys::erinFile << TestKeys::erin << TestKeys::erinPass
                                             << promptFor(QStringLiteral("Erin Ünicode &lt;erin@example.org&gt;"));
}

void TestCryptContextPrompt::firstDecryptionAsksForUserId()
{
    QFETCH(QString, keyFile);
    QFETCH(QString, keyId);
    QFETCH(QString, password);
    QFETCH(QString, label);

    SecretKeyHome keys;
    QVERIFY(keys.setUp(keyFile, keyId));

    // The gpg command takes the same password, so both sides agree on its bytes.
    QByteArray byGpg;
    QCOMPARE(
        keys.home.gpg({QStringLiteral("--passphrase"), password, QStringLiteral("--decrypt")}, keys.message, &byGpg),
        0);
    QCOMPARE(byGpg, keys.plaintext);
    keys.home.stopAgent();

    CryptContext ctx(keys.home.appDir());
    QWidget window;
    ctx.setDialogParent(&window);
    DialogAnswerer answerer;
    bool wellFormed = false;
    answerer.enqueue(typeIntoPasswordDialog(password, &window, &wellFormed));
    QByteArray output;
    QVERIFY(ctx.decrypt(keys.message, output));
    QCOMPARE(output, keys.plaintext);
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(wellFormed);
    QCOMPARE(answerer.seen().at(0).text, label);
    QVERIFY(ctx.hasPassphrase());
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextPrompt::keptForNextDecryption()
{
    SecretKeyHome keys;
    QVERIFY(keys.setUp(TestKeys::aliceFile, TestKeys::alice));
    CryptContext ctx(keys.home.appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));

    QByteArray output;
    QVERIFY(ctx.decrypt(keys.message, output));
    QVERIFY(ctx.decrypt(keys.message, output));
    QCOMPARE(output, keys.plaintext);
    QCOMPARE(answerer.seen().size(), 1);

    // The engine's agent keeps nothing of its own: without ours, the user is asked again.
    ctx.clearPassphrase();
    answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));
    QVERIFY(ctx.decrypt(keys.message, output));
    QCOMPARE(output, keys.plaintext);
    QCOMPARE(answerer.seen().size(), 2);
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextPrompt::wrongThenRightPassword()
{
    SecretKeyHome keys;
    QVERIFY(keys.setUp(TestKeys::aliceFile, TestKeys::alice));
    CryptContext ctx(keys.home.appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::acceptInput(QStringLiteral("not it")));
    answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));

    QByteArray output;
    QVERIFY(ctx.decrypt(keys.message, output));
    QCOMPARE(output, keys.plaintext);
    QCOMPARE(answerer.seen().size(), 2);
    const QString aliceLabel = promptFor(QStringLiteral("Alice Example &lt;alice@example.org&gt;"));
    QCOMPARE(answerer.seen().at(0).text, aliceLabel);
    QCOMPARE(answerer.seen().at(1).text, wrongLine + aliceLabel);
    QVERIFY(ctx.hasPassphrase());
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextPrompt::threeWrongPasswordsFail()
{
    SecretKeyHome keys;
    QVERIFY(keys.setUp(TestKeys::aliceFile, TestKeys::alice));
    CryptContext ctx(keys.home.appDir());
    DialogAnswerer answerer;
    for (int i = 0; i < 3; ++i)
        answerer.enqueue(DialogAnswerer::acceptInput(QStringLiteral("wrong %1").arg(i)));
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));

    QByteArray output = "left over";
    QVERIFY(!ctx.decrypt(keys.message, output));
    QVERIFY(output.isEmpty());
    QVERIFY(!ctx.hasPassphrase());
    QCOMPARE(answerer.seen().size(), 4);
    QVERIFY(answerer.seen().at(2).text.startsWith(wrongLine));
    QCOMPARE(answerer.seen().at(3).title, QStringLiteral("Error decrypting:"));
    QCOMPARE(answerer.seen().at(3).text, QStringLiteral("Bad passphrase"));

    // The failure left nothing behind, in our cache or the agent's: the next one asks again.
    answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));
    QVERIFY(ctx.decrypt(keys.message, output));
    QCOMPARE(output, keys.plaintext);
    QCOMPARE(answerer.seen().size(), 5);
    QCOMPARE(answerer.seen().at(4).className, QStringLiteral("QInputDialog"));
    QVERIFY(!answerer.seen().at(4).text.startsWith(wrongLine));
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextPrompt::keptPasswordForAnotherKey()
{
    TestHome &home = *m_home;
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::malloryFile}));
    const QByteArray plaintext = "two keys, two passwords\n";
    const QByteArray forAlice = home.encryptFor({TestKeys::alice}, plaintext);
    const QByteArray forMallory = home.encryptFor({TestKeys::mallory}, plaintext);
    QVERIFY(!forAlice.isEmpty() && !forMallory.isEmpty());

    CryptContext ctx(home.appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));
    answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::malloryPass));

    QByteArray output;
    QVERIFY(ctx.decrypt(forAlice, output));
    QCOMPARE(answerer.seen().size(), 1);
    // Alice's password goes to the engine once, unasked; then the user is asked for Mallory's.
    QVERIFY(ctx.decrypt(forMallory, output));
    QCOMPARE(output, plaintext);
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).text,
             wrongLine + promptFor(QStringLiteral("&lt;b&gt;Mallory&lt;/b&gt; &lt;mallory@example.org&gt;")));
    QVERIFY(answerer.unexpected().isEmpty());
}

namespace {

enum class Operation { Decrypt, Sign, EncryptAndSign, BackUp, Certify, GenerateKey };

const QString cancelAnswer = QStringLiteral("<cancel>");

gpgme_error_t runOperation(Operation operation, CryptContext &ctx, const SecretKeyHome &keys)
{
    const velmora::RunOptions options = ctx.runOptions();
    const QString alice = QStringLiteral("3674EE09F7BA5D8E6CBA89ADDF9E24CBCA57EA47");
    switch (operation) {
    case Operation::Decrypt:
        return velmora::decrypt(options, keys.message).error;
    case Operation::Sign:
        return velmora::sign(options, alice, keys.plaintext).error;
    case Operation::EncryptAndSign:
        return velmora::encryptAndSign(options, {alice}, alice, keys.plaintext).error;
    case Operation::BackUp: {
        const velmora::ExportResult result = velmora::exportSecretKey(options, alice);
        // Both secret keys, the primary and the encryption subkey, or it is no back-up.
        if (!result.error && result.data.count("-----BEGIN PGP PRIVATE KEY BLOCK-----") != 1)
            return gpgme_error(GPG_ERR_GENERAL);
        return result.error;
    }
    case Operation::Certify:
        return velmora::certifyKey(options, QStringLiteral("D8C1C23D155A23753C668B746D3D14D1ACC18450"), alice, {}, true)
            .error;
    case Operation::GenerateKey: {
        velmora::GenerateKeyParams params;
        params.name = QStringLiteral("Nia New");
        params.passphrase = "nia-pass";
        params.algorithm = QStringLiteral("rsa2048");
        return velmora::generateKey(options, params).error;
    }
    }
    return gpgme_error(GPG_ERR_GENERAL);
}

} // namespace

void TestCryptContextPrompt::keptOnlyWhenAccepted_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("errorCode");

    const QStringList right{TestKeys::alicePass};
    const QStringList wrongThenRight{QStringLiteral("not it"), TestKeys::alicePass};
    const QStringList wrongThrice{QStringLiteral("no 1"), QStringLiteral("no 2"), QStringLiteral("no 3")};
    const QStringList cancel{cancelAnswer};
    const struct
    {
        const char *name;
        Operation operation;
    } operations[] = {{"decrypt", Operation::Decrypt},
                      {"sign", Operation::Sign},
                      {"encrypt and sign", Operation::EncryptAndSign},
                      {"back up", Operation::BackUp},
                      {"certify", Operation::Certify}};
    for (const auto &op : operations) {
        const int code = int(op.operation);
        QTest::addRow("%s: right", op.name) << code << right << int(GPG_ERR_NO_ERROR);
        QTest::addRow("%s: wrong, right", op.name) << code << wrongThenRight << int(GPG_ERR_NO_ERROR);
        QTest::addRow("%s: wrong thrice", op.name) << code << wrongThrice << int(GPG_ERR_BAD_PASSPHRASE);
        QTest::addRow("%s: cancel", op.name) << code << cancel << int(GPG_ERR_CANCELED);
    }
    // The new key's password comes from the dialog, never from the prompt or into the kept one.
    QTest::newRow("generate key") << int(Operation::GenerateKey) << QStringList() << int(GPG_ERR_NO_ERROR);
}

void TestCryptContextPrompt::keptOnlyWhenAccepted()
{
    QFETCH(int, operation);
    QFETCH(QStringList, answers);
    QFETCH(int, errorCode);

    // One keyring for all rows: each row's context starts with nothing kept, and the agent keeps nothing.
    if (!m_aliceHome) {
        m_aliceHome = std::make_unique<SecretKeyHome>();
        QVERIFY(m_aliceHome->setUp(TestKeys::aliceFile, TestKeys::alice));
    }
    // A certification changes Carol's key: each of those rows has a keyring of its own.
    std::unique_ptr<SecretKeyHome> own;
    if (Operation(operation) == Operation::Certify) {
        own = std::make_unique<SecretKeyHome>();
        QVERIFY(own->setUp(TestKeys::aliceFile, TestKeys::alice));
        QVERIFY(own->home.importKeys({TestKeys::carolFile}));
    }
    const SecretKeyHome &keys = own ? *own : *m_aliceHome;
    CryptContext ctx(keys.home.appDir());
    DialogAnswerer answerer;
    for (const QString &answer : std::as_const(answers))
        answerer.enqueue(answer == cancelAnswer ? DialogAnswerer::reject() : DialogAnswerer::acceptInput(answer));

    const gpgme_error_t err = runOperation(Operation(operation), ctx, keys);
    QCOMPARE(int(gpgme_err_code(err)), errorCode);
    QCOMPARE(answerer.seen().size(), answers.size());
    for (int i = 1; i < answerer.seen().size(); ++i)
        QVERIFY2(answerer.seen().at(i).text.startsWith(wrongLine), qPrintable(answerer.seen().at(i).text));
    // A certification and a back-up ask for the key's password each time, naming the key, and
    // never keep it.
    const bool keyCare = Operation(operation) == Operation::Certify || Operation(operation) == Operation::BackUp;
    if (keyCare && !answerer.seen().isEmpty())
        QVERIFY2(answerer.seen().first().text.contains(QStringLiteral("Alice Example")),
                 qPrintable(answerer.seen().first().text));
    const bool kept = err == 0 && !answers.isEmpty() && !keyCare;
    QCOMPARE(ctx.hasPassphrase(), kept);

    // What the next operation asks: nothing after a password that worked; otherwise a fresh prompt
    // that does not claim a wrong password before anything was typed.
    const int before = int(answerer.seen().size());
    if (!kept)
        answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));
    QCOMPARE(velmora::decrypt(ctx.runOptions(), keys.message).error, gpgme_error_t(0));
    QCOMPARE(int(answerer.seen().size()), before + (kept ? 0 : 1));
    if (!kept)
        QCOMPARE(answerer.seen().last().text, promptFor(QStringLiteral("Alice Example &lt;alice@example.org&gt;")));
    QVERIFY(ctx.hasPassphrase());
    QVERIFY(answerer.unexpected().isEmpty());
}

QTEST_MAIN(TestCryptContextPrompt)
#include "tst_cryptcontext_prompt.moc"
