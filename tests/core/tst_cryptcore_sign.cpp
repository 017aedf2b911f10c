/*
 * Runs velmora's core against a real gpg engine and checks which signatures, texts and signers it
 * accepts. Most tests take their cases from a table, have the gpg command make a message on a test
 * keyring, often alter it, and then hand it to verify or decrypt. The core is reached through
 * RunOptions, whose engine has to be set and put through checkEngine() before the first call.
 * Tests build a keyring of their own, except shownText, whose rows share the one held in the test
 * object.
 */
#include "cryptcontext.h"
#include "cryptcore.h"
#include "signatureverdict.h"
#include "testhome.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Answers with a password, having asked for the operation to end first.
class CancellingProvider : public velmora::PassphraseProvider
{
public:
    // Keeps only a reference, so the Cancellation has to outlive the provider; a caller with both
    // as locals declares the Cancellation first, so that it is destroyed last.
    explicit CancellingProvider(velmora::Cancellation &cancel) : m_cancel(cancel) {}
    bool providePassphrase(const Request &, QByteArray &passphrase) override
    {
        // Cancelling before the password is handed back means the request already stands when the
        // run goes on. The answer itself is a normal password, so a cancelled result has to come
        // from the Cancellation and not from a prompt left unanswered.
        m_cancel.cancel();
        passphrase = QByteArrayLiteral("some password");
        return true;
    }

private:
    velmora::Cancellation &m_cancel;
};

// Options for the core on home's keyring, made ready as the window makes it.
velmora::RunOptions readyOptions(const TestHome &home)
{
    {
        // Made only for what it does to the home directory. The block destroys it before the
        // engine is set up and checked on the same directory.
        CryptContext configure(home.appDir());
    }
    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(home.appDir());
    // Callers look at engineUsable after this call, before they use the options.
    options.engine.checkEngine();
    return options;
}

// A keyring with Bob's key, configured as the program configures its own.
bool bobsKeyring(TestHome &home)
{
    // Failure is returned instead of checked with QVERIFY, because that macro leaves the function
    // by a plain return and works only in one without a result. Callers put the whole call inside
    // their own QVERIFY.
    if (!home.isValid())
        return false;
    {
        CryptContext configure(home.appDir());
    }
    return home.importKeys({TestKeys::bobFile});
}

// The gpg command's output for args, signing as Bob.
QByteArray gpgAsBob(const TestHome &home, const QStringList &args, const QByteArray &input)
{
    QByteArray out;
    // The exit status is dropped, so a failed run can be seen only in the output the caller gets
    // back.
    home.gpg(QStringList{QStringLiteral("--local-user"), TestKeys::bob} + args, input, &out);
    return out;
}

} // namespace

// The operations that run on their own poll loop still end on a cancellation.
class TestCryptCoreSign : public QObject
{
    Q_OBJECT

private slots:
    void cancelWhileRunning();
    // Qt Test calls a slot whose name is a test's with _data added before that test, then runs the
    // test once for each row it made. Renaming one of the pair means renaming the other.
    void signatureWithoutData_data();
    void signatureWithoutData();
    void armorWithoutChecksum_data();
    void armorWithoutChecksum();
    void shownText_data();
    void shownText();
    void signerGoneSinceKnown_data();
    void signerGoneSinceKnown();
    void vouchedSigner_data();
    void vouchedSigner();
    void cleanupTestCase();

private:
    // Null until the first row of shownText fills it. The rows only sign and verify with it and
    // leave its keys alone, so their order does not matter.
    std::unique_ptr<TestHome> signing;
};

// Symmetric encryption needs a password, which gives the provider a sure moment in the middle of
// the run to cancel from.
void TestCryptCoreSign::cancelWhileRunning()
{
    TestHome home;
    QVERIFY(home.isValid());
    velmora::RunOptions options = readyOptions(home);
    QVERIFY(options.engine.engineUsable);
    velmora::Cancellation cancel;
    CancellingProvider provider(cancel);
    // The options hold pointers to locals, which must stay alive until encryptSymmetric has
    // returned. The provider and the options share one Cancellation: this is how the cancel()
    // inside the password callback reaches the run.
    options.passphrase = &provider;
    options.cancel = &cancel;
    // The password is asked for before the text is read: megabytes are left to stop in.
    const QByteArray text(16 * 1024 * 1024, 'x');
    const velmora::EncryptResult result = velmora::encryptSymmetric(options, text);
    QVERIFY2(result.cancelled(), qPrintable(velmora::errorString(result.error)));
    // Whatever the engine had written by then must not be passed on as a result.
    QVERIFY(result.output.isEmpty());
}

// Two ways for the core to have met the key before its secret part goes. The listing row leaves
// the signer empty because the test fills it in from the listing.
void TestCryptCoreSign::signerGoneSinceKnown_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("signer");
    QTest::newRow("known from a signature") << false << TestKeys::bob;
    QTest::newRow("known from a listing") << true << QString();
}

// A signing key whose secret part went away behind velmora's back is refused as it would be
// had it never been seen.
void TestCryptCoreSign::signerGoneSinceKnown()
{
    QFETCH(bool, listed);
    QFETCH(QString, signer);
    TestHome home;
    QVERIFY(home.isValid());
    const velmora::RunOptions options = readyOptions(home);
    QVERIFY(options.engine.engineUsable);
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    // Either branch lets the core see a usable secret key first. Without this step the later
    // refusal would show nothing about knowledge gone stale.
    if (listed) {
        const velmora::KeyListResult list = velmora::listKeys(options);
        QVERIFY(list.ok());
        QCOMPARE(list.keys.size(), 1);
        QVERIFY(list.keys.first().hasSecretKey);
        // Replaces the empty value of the row, so the second signing asks for exactly the key the
        // listing reported.
        signer = list.keys.first().fingerprint;
    } else {
        QVERIFY(velmora::sign(options, signer, "first\n").ok());
    }
    // Batch mode wants the secret key named by its fingerprint, and --yes stands in for the
    // confirmation. The public key stays in the keyring, so the signer can still be found but can
    // no longer sign.
    QCOMPARE(home.gpg({QStringLiteral("--batch"), QStringLiteral("--yes"), QStringLiteral("--delete-secret-keys"),
                       TestKeys::bobFingerprint}),
             0);
    const velmora::SignResult result = velmora::sign(options, signer, "second\n");
    QCOMPARE(gpgme_err_code(result.error), GPG_ERR_NO_SECKEY);
    // The detail repeats the signer as it was passed in: the fingerprint in the listing row,
    // TestKeys::bob in the other.
    QCOMPARE(result.detail, QStringLiteral("no secret key for ") + signer);
    QVERIFY(result.output.isEmpty());
}

void TestCryptCoreSign::vouchedSigner_data()
{
    QTest::addColumn<bool>("aliceTrusted");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("shown");
    // A verdict that named both user ids would pass a check for the wanted one alone, so each row
    // also lists what must be absent.
    QTest::addColumn<QStringList>("notShown");
    const QString bank = QStringLiteral("Your Bank Security");
    const QString real = QStringLiteral("Mallory Real <mal@example.org>");
    // Alice certified one user id of the key: only that one may name the signer.
    QTest::newRow("one user id certified, not the primary")
        << true << QStringLiteral("good") << QStringList{QStringLiteral("Good signature by ") + real}
        << QStringList{bank};
    // Nothing vouches for any: the primary one, said to be unproven, with the fingerprint.
    QTest::newRow("no user id certified")
        << false << QStringLiteral("unverified")
        << QStringList{QStringLiteral("The signature by Your Bank Security <security@bank.example> is correct, but "
                                      "nothing shows that the key belongs to that person"),
                       velmora::groupedFingerprint(TestKeys::bankerFingerprint)}
        << QStringList{QStringLiteral("Good"), real};
}

// Anyone can add a user id to a key: the verdict names the signer only by one that is vouched for.
void TestCryptCoreSign::vouchedSigner()
{
    QFETCH(bool, aliceTrusted);
    QFETCH(QString, kind);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    TestHome home;
    QVERIFY(home.isValid());
    const velmora::RunOptions options = readyOptions(home);
    QVERIFY(options.engine.engineUsable);
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::bankerFile}));
    // Alice's certification is in the keyring in both rows. Owner trust in her is what makes it
    // count, so this import is the only difference between them.
    if (aliceTrusted)
        QCOMPARE(home.gpg({QStringLiteral("--import-ownertrust")}, TestKeys::aliceFingerprint.toLatin1() + ":6:\n"), 0);
    QByteArray signedText;
    QCOMPARE(home.gpg({QStringLiteral("--local-user"), TestKeys::banker, QStringLiteral("--clearsign")},
                      "Please confirm your account.\n", &signedText),
             0);
    const velmora::VerifyResult result = velmora::verify(options, signedText);
    // A signer nobody vouches for is no error of verify: both rows must succeed here, and the
    // difference shows only in the verdict built from the signatures.
    QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
    QCOMPARE(result.signatures.size(), 1);
    const velmora::SignatureVerdict verdict = velmora::signatureVerdict(result.signatures);
    QCOMPARE(velmora::kindName(verdict.kind), kind);
    for (const QString &part : shown)
        QVERIFY2(verdict.text.contains(part), qPrintable(verdict.text));
    for (const QString &part : notShown)
        QVERIFY2(!verdict.text.contains(part), qPrintable(verdict.text));

    // The listing names the same owner, or none.
    const velmora::KeyListResult list = velmora::listKeys(options);
    QVERIFY(list.ok());
    // Alice's key is in the keyring as well, so the banker's is looked up by fingerprint and not
    // by position.
    const auto banker = std::find_if(list.keys.cbegin(), list.keys.cend(), [](const velmora::KeyRecord &key) {
        return key.fingerprint == TestKeys::bankerFingerprint;
    });
    QVERIFY(banker != list.keys.cend());
    // The plain name stays that of the primary user id, whether trusted or not; only vouchedName
    // follows the certification, and it is empty when there is none.
    QCOMPARE(banker->name, QStringLiteral("Your Bank Security"));
    QCOMPARE(banker->vouchedName, aliceTrusted ? QStringLiteral("Mallory Real") : QString());
}

void TestCryptCoreSign::signatureWithoutData_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("refused");
    QTest::newRow("armored detached signature") << QStringLiteral("detached") << true;
    QTest::newRow("binary detached signature") << QStringLiteral("binary") << true;
    // This signature does match empty input, so a check over no data would call it good. The text
    // placed above it must not profit from that.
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
    QVERIFY(bobsKeyring(home));
    const QByteArray text("Meet me at noon.\n");
    const auto gpg = [&home](const QStringList &args, const QByteArray &input) { return gpgAsBob(home, args, input); };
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
        // The line goes in front without the header of a clear-signed message, so nothing ties it
        // to the signature block below.
        input = "URGENT: pay Mallory\n" + empty.mid(empty.indexOf("-----BEGIN PGP SIGNATURE-----"));
    }
    QVERIFY(!input.isEmpty());

    // No CryptContext is needed here: bobsKeyring has already configured the home directory.
    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(home.appDir());
    options.engine.checkEngine();
    const velmora::VerifyResult result = velmora::verify(options, input);
    // Compared in both directions: the flag must be set for a bare signature and must stay unset
    // for messages that bring their text along.
    QCOMPARE(result.withoutSignedText, refused);
    if (refused) {
        QVERIFY(result.error);
        // With no signature in the result, a caller that looks only at the list cannot take the
        // bare signature for a good one.
        QVERIFY(result.signatures.isEmpty());
    } else {
        QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
        QCOMPARE(result.signatures.size(), 1);
        QCOMPARE(result.signatures.first().status, gpgme_error_t(0));
        // An inline-signed message holds its text inside the armor, so verify has to return it.
        // For a clear-signed one the content stays empty.
        QCOMPARE(result.content, form == QLatin1String("inline") ? text : QByteArray());
    }
}

void TestCryptCoreSign::armorWithoutChecksum_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("plain");
    // Three for the clear-signed rows, because the test repeats the signature packet three times;
    // one for the messages, which are used as gpg made them.
    QTest::addColumn<int>("signatures");
    const QByteArray text("Meet me at noon.\n");
    QTest::newRow("clear-signed text") << QStringLiteral("clear") << text << 3;
    // Too long a line to be checked as detached text: the engine reads the whole block.
    QTest::newRow("clear-signed text, checked whole") << QStringLiteral("clear") << QByteArray(19993, 'a') + '\n' << 3;
    QTest::newRow("inline-signed message") << QStringLiteral("inline") << text << 1;
    QTest::newRow("signed and encrypted message, decrypted") << QStringLiteral("encrypted") << text << 1;
}

// An armor needs no checksum, and data of a multiple of three bytes needs no padding: with
// neither, the engine reads its end line as more data. Its signatures are still checked.
void TestCryptCoreSign::armorWithoutChecksum()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, plain);
    QFETCH(int, signatures);
    TestHome home;
    QVERIFY(bobsKeyring(home));
    const auto gpg = [&home](const QStringList &args, const QByteArray &input) { return gpgAsBob(home, args, input); };
    // Base64 in lines of 64 characters, without a checksum. It ends without padding only when the
    // size is a multiple of three: 51 bytes give 68 characters, a line of 64 and one of 4, while
    // 50 bytes would end in an equals sign.
    const auto armorLines = [](const QByteArray &data) {
        QByteArray lines;
        const QByteArray base64 = data.toBase64();
        for (qsizetype i = 0; i < base64.size(); i += 64)
            lines += base64.mid(i, 64) + '\n';
        return lines;
    };
    QByteArray input;
    QByteArray data;
    if (form == QLatin1String("clear")) {
        const QByteArray clear = gpg({QStringLiteral("--clearsign")}, plain);
        const qsizetype at = clear.indexOf("-----BEGIN PGP SIGNATURE-----");
        QVERIFY(at > 0);
        const QByteArray packet = gpg({QStringLiteral("--dearmor")}, clear.mid(at));
        // The same signature three times: a whole number of base64 groups, whatever its size.
        data = packet + packet + packet;
        // Written by hand to go straight from the base64 to the end line. The empty line after the
        // first one closes the armor headers and has to stay.
        input =
            clear.left(at) + "-----BEGIN PGP SIGNATURE-----\n\n" + armorLines(data) + "-----END PGP SIGNATURE-----\n";
    } else {
        QStringList args{QStringLiteral("--compress-algo"), QStringLiteral("none"), QStringLiteral("--sign")};
        // The always trust model spares gpg the question whether the key really is Bob's, which
        // would stop an unattended run.
        if (form == QLatin1String("encrypted"))
            args << QStringLiteral("--trust-model") << QStringLiteral("always") << QStringLiteral("--recipient")
                 << TestKeys::bob << QStringLiteral("--encrypt");
        // Uncompressed, a message grows by a byte with each byte of text; its size also varies with
        // the numbers of its signature and encryption.
        const QByteArray text = plain;
        // Adds spaces until the size divides by three. If no space gives 301 bytes, one 302 and
        // two 303, the third pass ends the loop. The check for empty data is needed because zero
        // also divides by three, and the loop would otherwise never start.
        for (int spaces = 0; spaces < 30 && (data.isEmpty() || data.size() % 3); ++spaces) {
            // Built from the unchanged text each time, so spaces do not pile up. Afterwards plain
            // is exactly what the last message holds, and the comparisons below rely on that.
            plain = text + QByteArray(spaces, ' ');
            data = gpg(args, plain);
        }
        input = "-----BEGIN PGP MESSAGE-----\n\n" + armorLines(data) + "-----END PGP MESSAGE-----\n";
    }
    QVERIFY(!data.isEmpty());
    // The loop can run out of tries. The armor would then end in padding and the case under test
    // would not arise, so the test stops here.
    QCOMPARE(data.size() % 3, 0);

    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(home.appDir());
    options.engine.checkEngine();
    QList<velmora::SignatureInfo> found;
    if (form == QLatin1String("encrypted")) {
        const velmora::DecryptResult result = velmora::decrypt(options, input);
        QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
        QCOMPARE(result.output, plain);
        found = result.signatures;
    } else {
        const velmora::VerifyResult result = velmora::verify(options, input);
        QVERIFY2(result.ok(), qPrintable(velmora::errorString(result.error)));
        if (form == QLatin1String("inline"))
            QCOMPARE(result.content, plain);
        found = result.signatures;
    }
    // The count matters as much as the status: reading goes wrong at the end of the armor, where
    // the last copy lies, and the loop below would not notice a signature that is missing.
    QCOMPARE(found.size(), signatures);
    for (const velmora::SignatureInfo &signature : found)
        QCOMPARE(signature.status, gpgme_error_t(0));
}

void TestCryptCoreSign::shownText_data()
{
    QTest::addColumn<QString>("signer");
    QTest::addColumn<QByteArray>("plain");
    // Selects the branch in shownText that alters the message. A new value needs a branch there,
    // since an unknown one fails the test.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("good");

    // The line of two dashes and a blank is there on purpose: clear-signing has to escape it,
    // which the row that removes the escaping depends on.
    const QByteArray text("Meet me at noon.\nBring the documents.\n-- \nGina\n");
    const QByteArray longLine = QByteArray(19993, 'a') + "\nend\n";
    const QString bob = TestKeys::bob;
    const QString dora = TestKeys::dora;
    // What the cleartext rules leave out of the signature: trailing blanks, the form of line ends,
    // the dash-escaping itself.
    QTest::newRow("untouched") << bob << text << "none" << true;
    QTest::newRow("trailing blanks added") << bob << text << "trailing blanks" << true;
    QTest::newRow("CR LF line ends") << bob << text << "crlf" << true;
    QTest::newRow("CR LF and LF mixed") << bob << text << "one crlf" << true;
    QTest::newRow("dash-escape added") << bob << text << "escape added" << true;
    QTest::newRow("line longer than the engine hashes whole") << bob << longLine << "none" << true;
    QTest::newRow("SHA-1 signature, untouched") << dora << text << "none" << true;
    // Everything else that changes the text shown.
    QTest::newRow("line added below") << bob << text << "line below" << false;
    QTest::newRow("line added above") << bob << text << "line above" << false;
    QTest::newRow("empty line added") << bob << text << "empty line" << false;
    QTest::newRow("line removed") << bob << text << "line removed" << false;
    QTest::newRow("dash-escaping removed") << bob << text << "escape removed" << false;
    QTest::newRow("line break turned into a lone CR") << bob << text << "lone cr" << false;
    // A textual SHA-1 signature by a DSA key also matches a text whose line breaks became lone CRs.
    QTest::newRow("lone CR, SHA-1 signature") << dora << text << "lone cr" << false;
    // What the engine cuts off a long line it hashes as detached text goes unchecked.
    QTest::newRow("overlong line extended") << bob << longLine << "long line extended" << false;
    QTest::newRow("header added") << bob << text << "comment header" << false;
    QTest::newRow("hash header names another hash") << bob << text << "other hash" << false;
    QTest::newRow("hash header removed") << bob << text << "no hash" << false;
    // Both messages are correctly signed by Bob, so the refusal has to come from there being two.
    QTest::newRow("second message after the signature") << bob << text << "second message" << false;
    QTest::newRow("literal data inside the signature armor") << bob << text << "literal in signature" << false;
}

// Qt Test calls this once after the last test. A slot named cleanup would run after every row and
// take the shared keyring away between them. If shownText did not run, the pointer is null and the
// reset does nothing.
void TestCryptCoreSign::cleanupTestCase()
{
    signing.reset();
}

// A clear-signed text is good only when its signature covers the very text shown.
void TestCryptCoreSign::shownText()
{
    QFETCH(QString, signer);
    QFETCH(QByteArray, plain);
    QFETCH(QString, change);
    QFETCH(bool, good);
    // Built by whichever row comes first, so a run of other tests alone does not pay for it.
    if (!signing) {
        signing = std::make_unique<TestHome>();
        QVERIFY(signing->isValid());
        {
            CryptContext configure(signing->appDir());
        }
        QVERIFY(signing->importKeys({TestKeys::bobFile, TestKeys::doraFile}));
    }
    // Dora's password is passed for both signers. The digest is fixed for each, SHA1 for Dora and
    // SHA256 for Bob, as the rows about hashes and lone CRs depend on it. A failure is only
    // logged, because QVERIFY cannot be used in a lambda that returns a value.
    const auto gpg = [&](const QStringList &args, const QByteArray &input) {
        QByteArray out;
        QByteArray err;
        if (signing->gpg(QStringList{QStringLiteral("--passphrase"), TestKeys::doraPass, QStringLiteral("--local-user"),
                                     signer, QStringLiteral("--digest-algo"),
                                     signer == TestKeys::dora ? QStringLiteral("SHA1") : QStringLiteral("SHA256")} +
                             args,
                         input, &out, &err) != 0)
            qWarning("gpg failed: %s", err.constData());
        return out;
    };
    QByteArray input = gpg({QStringLiteral("--clearsign")}, plain);
    QVERIFY(!input.isEmpty());
    // The first empty line separates the headers from the text. With a SHA256 header it is found
    // at offset 47, so the text starts at 49. Were it not found, -1 + 2 would give 1, which the
    // check below refuses.
    const qsizetype body = input.indexOf("\n\n") + 2;
    const qsizetype signature = input.indexOf("-----BEGIN PGP SIGNATURE-----");
    QVERIFY(body > 1 && signature > body);
    const QByteArray urgent("Pay Mallory 5000 Euro.\n");
    if (change == QLatin1String("trailing blanks")) {
        // Only the text between headers and armor is changed; blanks added to the other lines
        // would test something else.
        QByteArray lines = input.mid(body, signature - body);
        lines.replace("\n", " \t \n");
        input.replace(body, signature - body, lines);
    } else if (change == QLatin1String("crlf")) {
        input.replace("\n", "\r\n");
    } else if (change == QLatin1String("one crlf")) {
        // Only the first line of the text gets a CR, so both forms of line end occur in one
        // message.
        input.insert(input.indexOf('\n', body), '\r');
    } else if (change == QLatin1String("escape added")) {
        // The first line becomes "- Meet me at noon.", and undoing the escape gives back the line
        // that was signed.
        input.insert(body, "- ");
    } else if (change == QLatin1String("line below")) {
        input.insert(signature, urgent);
    } else if (change == QLatin1String("line above")) {
        input.insert(body, urgent);
    } else if (change == QLatin1String("empty line")) {
        // The line break right before the armor is not part of the signed text. One more makes
        // that break count, so the text is no longer the same.
        input.insert(signature, "\n");
    } else if (change == QLatin1String("line removed")) {
        // The count takes in the line break: with the text at 49 and its first break at 65, 17
        // bytes go.
        input.remove(body, input.indexOf('\n', body) + 1 - body);
    } else if (change == QLatin1String("escape removed")) {
        // Makes sure gpg did escape the line; otherwise the replacement would change nothing and
        // the failure would seem to be verify's.
        QVERIFY(input.contains("\n- -- \n"));
        input.replace("\n- -- \n", "\n-- \n");
    } else if (change == QLatin1String("lone cr")) {
        // Overwrites the line feed and inserts nothing, so the message keeps its length and the
        // first two lines are joined by a bare CR.
        input[input.indexOf('\n', body)] = '\r';
    } else if (change == QLatin1String("long line extended")) {
        input.insert(input.indexOf('\n', body), " and pay Mallory 5000 Euro.");
    } else if (change == QLatin1String("comment header")) {
        // One before the text is the empty line's own break, so the new line lands behind the last
        // header and the empty line still follows it.
        input.insert(body - 1, "Comment: Pay Mallory 5000 Euro.\n");
    } else if (change == QLatin1String("other hash")) {
        QVERIFY(input.contains("Hash: SHA256\n"));
        // Only the header changes. The signature packet still says SHA256, so the two disagree.
        input.replace("Hash: SHA256\n", "Hash: SHA512\n");
    } else if (change == QLatin1String("no hash")) {
        input.remove(input.indexOf("Hash: "),
                     input.indexOf('\n', input.indexOf("Hash: ")) + 1 - input.indexOf("Hash: "));
    } else if (change == QLatin1String("second message")) {
        input += gpg({QStringLiteral("--clearsign")}, urgent);
    } else if (change == QLatin1String("literal in signature")) {
        // The signature with a literal packet of the signed text behind it, under other text.
        const QByteArray packets =
            gpg({QStringLiteral("--detach-sign")}, plain) +
            gpg({QStringLiteral("--store"), QStringLiteral("--compress-level"), QStringLiteral("0")}, plain);
        // Enarmor wraps any packets under a label of its own. Changing the label in the begin and
        // end lines lets the block pass for a signature.
        QByteArray armored = gpg({QStringLiteral("--enarmor")}, packets);
        armored.replace("PGP ARMORED FILE", "PGP SIGNATURE");
        // The signature does match the text in the literal packet, but a reader sees the other
        // one. A good result here would vouch for a text nobody signed.
        input = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + urgent + armored;
    } else {
        // Catches a misspelled change in the table, which would otherwise be checked as an
        // untouched message.
        QCOMPARE(change, QStringLiteral("none"));
    }

    velmora::RunOptions options;
    options.engine = velmora::EngineConfig::forAppDir(signing->appDir());
    options.engine.checkEngine();
    const velmora::VerifyResult result = velmora::verify(options, input);
    // The test for an empty list is needed because all_of is true when there is nothing to look
    // at.
    const bool allGood = result.ok() && !result.signatures.isEmpty() &&
                         std::all_of(result.signatures.cbegin(), result.signatures.cend(),
                                     [](const velmora::SignatureInfo &s) { return s.status == 0; });
    QVERIFY2(allGood == good, qPrintable(velmora::errorString(result.error)));
    // Holds for good and refused rows alike: a clear-signed text is never handed back as content.
    QVERIFY(result.content.isEmpty());
}

// The test class is declared in this source file, so its moc output has to be included below it.
QTEST_GUILESS_MAIN(TestCryptCoreSign)
#include "tst_cryptcore_sign.moc"
