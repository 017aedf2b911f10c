#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "messagecapture.h"
#include "testhome.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

const QByteArray armorHead = "-----BEGIN PGP MESSAGE-----";

// How a message box looked when it was closed with its OK button.
struct BoxLook
{
    bool seen = false;
    bool critical = false;
    bool onlyOk = false;
    QWidget *parent = nullptr;
};

DialogAnswerer::Handler closeBox(BoxLook *look)
{
    return [look](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            look->seen = true;
            look->critical = box->icon() == QMessageBox::Critical;
            look->onlyOk = box->standardButtons() == QMessageBox::Ok;
            look->parent = box->parentWidget();
        }
        DialogAnswerer::press(QMessageBox::Ok)(w);
    };
}

// Fills the context's kept passphrase through one request that the engine took, as an operation does.
bool keepPassphrase(CryptContext &ctx, DialogAnswerer &answerer, const QString &password)
{
    answerer.enqueue(DialogAnswerer::acceptInput(password));
    velmora::PassphraseProvider::Request request;
    request.userIdHint = QStringLiteral("DF9E24CBCA57EA47 Alice");
    QByteArray answer;
    if (!ctx.providePassphrase(request, answer))
        return false;
    ctx.passphraseSettled(true);
    return answer == password.toUtf8() && ctx.hasPassphrase();
}

} // namespace

class TestCryptContextMessages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void encryptsForEachRecipient_data();
    void encryptsForEachRecipient();
    void encryptsEmptyInput();
    void encryptWithoutKeyIds();
    void encryptRefused_data();
    void encryptRefused();

    void decryptFails_data();
    void decryptFails();
    void decryptCancelled();
    void decryptNamesMissingSecretKey();

    void germanTexts();

private:
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

void TestCryptContextMessages::init()
{
    guard = std::make_unique<DialogAnswerer>();
}

void TestCryptContextMessages::cleanup()
{
    const QString unexpected = DialogAnswerer::finish(guard);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestCryptContextMessages::encryptsForEachRecipient_data()
{
    QTest::addColumn<QStringList>("keyIds");
    QTest::addColumn<QByteArray>("plaintext");

    QTest::newRow("one recipient") << QStringList{TestKeys::bob} << QByteArray("Grüße, Bob\n");
    QByteArray large(200000, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 7919 % 251);
    QTest::newRow("two recipients, binary, several reads") << QStringList{TestKeys::alice, TestKeys::bob} << large;
}

void TestCryptContextMessages::encryptsForEachRecipient()
{
    QFETCH(QStringList, keyIds);
    QFETCH(QByteArray, plaintext);

    // Two keyrings with one secret key each, so each recipient decrypts on its own.
    TestHome bobHome;
    TestHome aliceHome;
    QVERIFY(bobHome.isValid() && aliceHome.isValid());
    QVERIFY(bobHome.importKeys({TestKeys::bobFile}));
    QVERIFY(aliceHome.importKeys({TestKeys::aliceFile}));
    QByteArray alicePublic;
    QCOMPARE(aliceHome.gpg({QStringLiteral("--armor"), QStringLiteral("--export"), TestKeys::alice}, QByteArray(),
                           &alicePublic),
             0);
    // Imported without any trust: the encryption has to use it all the same.
    QCOMPARE(bobHome.gpg({QStringLiteral("--import")}, alicePublic), 0);
    QCOMPARE(bobHome.keyIds(true), QStringList{TestKeys::bob});
    bobHome.stopAgent();

    CryptContext ctx(bobHome.appDir());
    DialogAnswerer answerer;
    QByteArray message = "left over";
    QVERIFY(ctx.encrypt(keyIds, plaintext, message));
    QVERIFY(message.startsWith(armorHead));
    QVERIFY(message.trimmed().endsWith("-----END PGP MESSAGE-----"));

    QByteArray decrypted;
    QVERIFY(ctx.decrypt(message, decrypted)); // Bob's key has no password: no dialog
    QCOMPARE(decrypted, plaintext);

    QByteArray byGpg;
    QCOMPARE(bobHome.gpg({QStringLiteral("--decrypt")}, message, &byGpg), 0);
    QCOMPARE(byGpg, plaintext);
    byGpg.clear();
    const int aliceExit = aliceHome.gpg(
        {QStringLiteral("--passphrase"), TestKeys::alicePass, QStringLiteral("--decrypt")}, message, &byGpg);
    if (keyIds.contains(TestKeys::alice)) {
        QCOMPARE(aliceExit, 0);
        QCOMPARE(byGpg, plaintext);
    } else {
        QVERIFY(aliceExit != 0);
    }

    // And the other way: a message from the gpg command.
    QByteArray fromGpg;
    QCOMPARE(bobHome.gpg(TestHome::encryptArgs(keyIds), plaintext, &fromGpg), 0);
    decrypted = "left over";
    QVERIFY(ctx.decrypt(fromGpg, decrypted));
    QCOMPARE(decrypted, plaintext);

    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextMessages::encryptsEmptyInput()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    CryptContext ctx(home.appDir());
    DialogAnswerer answerer;

    QByteArray message;
    QVERIFY(ctx.encrypt({TestKeys::bob}, QByteArray(), message));
    QVERIFY(message.startsWith(armorHead));
    QByteArray decrypted = "left over";
    QVERIFY(ctx.decrypt(message, decrypted));
    QVERIFY(decrypted.isEmpty());
    QByteArray byGpg;
    QCOMPARE(home.gpg({QStringLiteral("--decrypt")}, message, &byGpg), 0);
    QVERIFY(byGpg.isEmpty());
    QVERIFY(answerer.seen().isEmpty());
}

void TestCryptContextMessages::encryptWithoutKeyIds()
{
    TestHome home;
    QVERIFY(home.isValid());
    CryptContext ctx(home.appDir());
    QWidget window;
    ctx.setDialogParent(&window);
    DialogAnswerer answerer;
    BoxLook look;
    answerer.enqueue(closeBox(&look));

    QByteArray output = "left over";
    QVERIFY(!ctx.encrypt({}, "text", output));
    QVERIFY(output.isEmpty());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("No Key Selected"));
    QCOMPARE(answerer.seen().at(0).text, QStringLiteral("No Key Selected"));
    QVERIFY(look.critical && look.onlyOk && look.parent == &window);
}

void TestCryptContextMessages::encryptRefused_data()
{
    QTest::addColumn<bool>("withEngine");
    QTest::addColumn<QStringList>("keyIds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("conf");

    const QString unusable = QStringLiteral("Unusable public key");
    const QString noKey = QStringLiteral("No public key");
    // Jürgen's key is not in this keyring: an id the key list showed before someone deleted it.
    QTest::newRow("sign-only key") << true << QStringList{TestKeys::dave} << unusable << QByteArray();
    QTest::newRow("sign-only key among others")
        << true << QStringList{TestKeys::bob, TestKeys::dave} << unusable << QByteArray();
    QTest::newRow("stale id first") << true << QStringList{TestKeys::juergen, TestKeys::bob} << noKey << QByteArray();
    QTest::newRow("stale id in the middle")
        << true << QStringList{TestKeys::bob, TestKeys::juergen, TestKeys::carol} << noKey << QByteArray();
    QTest::newRow("stale id last") << true << QStringList{TestKeys::bob, TestKeys::carol, TestKeys::juergen} << noKey
                                   << QByteArray();
    QTest::newRow("missing engine") << false << QStringList{TestKeys::bob} << QStringLiteral("Invalid crypto engine")
                                    << QByteArray();
    QTest::newRow("gpg.conf group redirects")
        << true << QStringList{TestKeys::bob}
        << QStringLiteral("The message would not be only for the keys you chose: the keyring's gpg.conf")
        << QByteArray("group DCBAA72890B207F34EB3F170148551B379FD0A9A=D8C1C23D155A23753C668B746D3D14D1ACC18450\n"
                      "group 148551B379FD0A9A=D8C1C23D155A23753C668B746D3D14D1ACC18450\n");
}

void TestCryptContextMessages::encryptRefused()
{
    QFETCH(bool, withEngine);
    QFETCH(QStringList, keyIds);
    QFETCH(QString, text);
    QFETCH(QByteArray, conf);

    TestHome home(TestHome::Options{QString(), withEngine, true, true});
    QVERIFY(home.isValid());
    if (withEngine)
        QVERIFY(home.importKeys({TestKeys::bobFile, TestKeys::carolFile, TestKeys::daveFile}));
    if (!conf.isEmpty())
        QVERIFY(TestHome::writeFile(home.homeDir() + QStringLiteral("/gpg.conf"), conf));
    CryptContext ctx(home.appDir());
    QWidget window;
    ctx.setDialogParent(&window);
    DialogAnswerer answerer;
    BoxLook look;
    answerer.enqueue(closeBox(&look));

    QByteArray output = "left over";
    QVERIFY(!ctx.encrypt(keyIds, "never for fewer recipients", output));
    QVERIFY(output.isEmpty());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Error encrypting:"));
    // The engine's words first, then the key or the cause behind them.
    QVERIFY2(answerer.seen().at(0).text.startsWith(text), qPrintable(answerer.seen().at(0).text));
    if (keyIds.contains(TestKeys::dave))
        QVERIFY(answerer.seen().at(0).text.contains(QStringLiteral("Dave Signer <dave@example.org>")));
    QVERIFY(look.critical && look.onlyOk && look.parent == &window);
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextMessages::decryptFails_data()
{
    QTest::addColumn<bool>("withEngine");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");

    QTest::newRow("no message in the text")
        << true << QByteArray("Dear Bob,\nno secrets today.\n") << QStringLiteral("No data");
    QTest::newRow("empty input") << true << QByteArray() << QStringLiteral("No data");
    QTest::newRow("missing engine") << false << QByteArray("-----BEGIN PGP MESSAGE-----\n")
                                    << QStringLiteral("Invalid crypto engine");
}

void TestCryptContextMessages::decryptFails()
{
    QFETCH(bool, withEngine);
    QFETCH(QByteArray, input);
    QFETCH(QString, text);

    TestHome home(TestHome::Options{QString(), withEngine, true, true});
    QVERIFY(home.isValid());
    CryptContext ctx(home.appDir());
    QWidget window;
    ctx.setDialogParent(&window);
    DialogAnswerer answerer;
    QVERIFY(keepPassphrase(ctx, answerer, QStringLiteral("kept")));
    BoxLook look;
    answerer.enqueue(closeBox(&look));

    QByteArray output = "left over";
    QVERIFY(!ctx.decrypt(input, output));
    QVERIFY(output.isEmpty());
    QVERIFY(!ctx.hasPassphrase());
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Error decrypting:"));
    QVERIFY2(answerer.seen().at(1).text.startsWith(text), qPrintable(answerer.seen().at(1).text));
    QVERIFY(look.critical && look.onlyOk && look.parent == &window);
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextMessages::decryptCancelled()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile}));
    const QByteArray plaintext = "cancelled\n";
    QByteArray message;
    QCOMPARE(home.gpg(TestHome::encryptArgs({TestKeys::alice}), plaintext, &message), 0);

    CryptContext ctx(home.appDir());
    DialogAnswerer answerer;
    // A kept password that does not fit: tried once, then the user is asked, and cancels.
    QVERIFY(keepPassphrase(ctx, answerer, QStringLiteral("not alice's")));
    answerer.enqueue(DialogAnswerer::reject());

    QByteArray output = "left over";
    MessageCapture messages;
    QVERIFY(!ctx.decrypt(message, output));
    QVERIFY(output.isEmpty());
    QVERIFY(!ctx.hasPassphrase());
    QCOMPARE(answerer.seen().size(), 2);             // no message box after the cancel
    QCOMPARE(messages.lines(), QList<QByteArray>()); // nor a debug line
    QCOMPARE(answerer.seen().at(1).className, QStringLiteral("QInputDialog"));

    answerer.enqueue(DialogAnswerer::acceptInput(TestKeys::alicePass));
    QVERIFY(ctx.decrypt(message, output));
    QCOMPARE(output, plaintext);
    QCOMPARE(answerer.seen().size(), 3);
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextMessages::decryptNamesMissingSecretKey()
{
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::juergenFile}));
    QByteArray message;
    QCOMPARE(home.gpg(TestHome::encryptArgs({TestKeys::juergen}), "für Jürgen\n", &message), 0);
    CryptContext ctx(home.appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));

    QByteArray output;
    QVERIFY(!ctx.decrypt(message, output));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Error decrypting:"));
    // The message names the encryption subkey; the box names its owner as well.
    const QString text = answerer.seen().at(0).text;
    QVERIFY2(text.startsWith(QStringLiteral("No secret key for 0x")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(" (Jürgen Müller <juergen@example.org>)")), qPrintable(text));
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestCryptContextMessages::germanTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(VELMORA_TEST_LAYOUT "/ts/velmora_de.qm")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

    TestHome home;
    QVERIFY(home.isValid());
    CryptContext ctx(home.appDir());
    QWidget window;
    ctx.setDialogParent(&window);
    DialogAnswerer answerer;
    velmora::PassphraseProvider::Request request;
    request.userIdHint = QStringLiteral("DF9E24CBCA57EA47 Alice");
    request.previousWasBad = true;
    answerer.enqueue(DialogAnswerer::reject());
    QByteArray answer;
    QVERIFY(!ctx.providePassphrase(request, answer));
    BoxLook look;
    answerer.enqueue(closeBox(&look));
    QByteArray output;
    QVERIFY(!ctx.encrypt({}, "text", output));

    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Passwort eingeben"));
    QCOMPARE(answerer.seen().at(0).text,
             QStringLiteral("<i>Falsches Passwort.</i><br><br>\n\n<b>Passwort eingeben für</b><br>\n Alice\n"));
    QCOMPARE(answerer.seen().at(1).title, QStringLiteral("Kein Schlüssel ausgewählt"));
    QCOMPARE(answerer.seen().at(1).text, QStringLiteral("Kein Schlüssel ausgewählt"));
    QVERIFY(look.parent == &window);
    QVERIFY(answerer.unexpected().isEmpty());
}

QTEST_MAIN(TestCryptContextMessages)
#include "tst_cryptcontext_messages.moc"
