/*
 * Drives the editor window through signing, verifying, encrypting, decrypting and key import, with
 * the gpg command line as the other party: gpg makes the inputs the window has to read, and checks
 * the output the window writes. initTestCase fills two keyrings and the fingerprints that the
 * later slots read, so nothing else works before it. A test opens a fresh window, puts text in the
 * editor, triggers an action by name and waits for a visible result before comparing. Dialog
 * answers are queued before the step that brings up the dialog, and in most tests a dialog nobody
 * queued for counts as a failure.
 */
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Must contain "noon", which the "bad" row of verdicts_data alters, and ends in a newline so that
// exact comparisons also catch a lost or added line end.
const QString text = QStringLiteral("Meet me at noon.\nBring the documents.\n");

// Adds the signature verdict to the common test window. The verdict widget is reached by object
// name and read through Qt properties, so the tests need neither its class nor its header.
struct Window : TestWindow
{
    explicit Window(const QString &appDir) : TestWindow(appDir)
    {
        // The base class is constructed first, so the window's children can already be searched
        // here. The accessors below use the pointer unchecked and need the widget to exist.
        status = window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    }
    QString statusText() const { return status->property("text").toString(); }
    QString kind() const { return status->property("kind").toString(); }

    QWidget *status = nullptr;
};

} // namespace

class TestZidIvaSign : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void verdicts_data();
    void verdicts();
    void verdictGoesWithTheText();
    void verifiedFileBecomesUntitled();
    void signOutputs_data();
    void signOutputs();
    void signerChoice();
    void passwordOnly_data();
    void passwordOnly();
    void passwordsMustMatch();
    void mangledMessages_data();
    void mangledMessages();
    void noMessage();
    void importQuotedKey();

private:
    // A null "where" means the window's own keyring, home. Pass outside to act as somebody whose
    // keys the window does not know.
    QByteArray run(const QStringList &args, const QByteArray &input, const TestHome *where = nullptr) const;
    QByteArray clearSigned(const QString &signer, const QByteArray &plain, const TestHome *where = nullptr,
                           const QStringList &extra = {}) const;
    QByteArray encryptSigned(const QString &signer, const TestHome *where = nullptr,
                             const QStringList &extra = {}) const;

    // Held by pointer so that they are created in initTestCase and destroyed in cleanupTestCase,
    // not with the test object.
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestHome> outside; // a keyring whose keys the window's does not know
    // Fingerprints, filled in by initTestCase. They serve as gpg key arguments and as text to look
    // for in the verdicts.
    QString gina, bob, eve, rex, oscar, rita;
    // Keyed by the name of the verdicts row that uses the message, such as "expired, encrypted". A
    // mistyped key gives an empty array, which verdicts rejects at its start.
    QHash<QString, QByteArray> made; // inputs made before the revocation
};

QByteArray TestZidIvaSign::run(const QStringList &args, const QByteArray &input, const TestHome *where) const
{
    QByteArray out, err;
    const int rc = (where ? where : home.get())->gpg(args, input, &out, &err);
    // A failure is only logged, because a check macro cannot return from a function that has a
    // result. Callers get whatever gpg wrote, possibly nothing.
    if (rc != 0)
        qWarning("gpg %s failed: %s", qPrintable(args.join(QLatin1Char(' '))), err.constData());
    return out;
}

QByteArray TestZidIvaSign::clearSigned(const QString &signer, const QByteArray &plain, const TestHome *where,
                                       const QStringList &extra) const
{
    // The extra options go in front because gpg wants its options before the command; they carry
    // the faked clock for the expired signer.
    return run(extra + QStringList{QStringLiteral("--passphrase"), QString(), QStringLiteral("--local-user"), signer,
                                   QStringLiteral("--clearsign")},
               plain, where);
}

QByteArray TestZidIvaSign::encryptSigned(const QString &signer, const TestHome *where, const QStringList &extra) const
{
    // Encrypts for Rita whoever signs. Trusting every key matters most in the outside keyring,
    // where Rita's key is merely imported and gpg would otherwise not accept it as a recipient
    // without asking.
    return run(extra + QStringList{QStringLiteral("--passphrase"), QString(), QStringLiteral("--armor"),
                                   QStringLiteral("--trust-model"), QStringLiteral("always"),
                                   QStringLiteral("--recipient"), rita, QStringLiteral("--local-user"), signer,
                                   QStringLiteral("--sign"), QStringLiteral("--encrypt")},
               text.toUtf8(), where);
}

void TestZidIvaSign::initTestCase()
{
    // Windows come and go from test to test, and by default Qt asks the application to quit once
    // the last visible one is closed.
    QApplication::setQuitOnLastWindowClosed(false);
    home = std::make_unique<TestHome>();
    outside = std::make_unique<TestHome>();
    QVERIFY(home->isValid() && outside->isValid());
    // The keyring's agent configuration (no passphrase cache) before any gpg command starts the agent.
    {
        CryptContext configure(home->appDir());
    }
    QVERIFY(home->importKeys({TestKeys::aliceFile, TestKeys::bobFile, TestKeys::carolFile}));
    const QString past = QStringLiteral("--faked-system-time");
    // Makes a key in the given keyring and returns its fingerprint. QVERIFY expands to a plain
    // return and so cannot be used in here; a failure is logged and left to the check for empty
    // fingerprints after the last key.
    const auto generate = [&](const TestHome &where, const QString &uid, const QStringList &extra, const QString &algo,
                              const QString &usage, const QString &expire) {
        QByteArray err;
        const int rc = where.gpg(extra + QStringList{QStringLiteral("--passphrase"), QString(),
                                                     QStringLiteral("--quick-gen-key"), uid, algo, usage, expire},
                                 QByteArray(), nullptr, &err);
        if (rc != 0)
            qWarning("key generation failed: %s", err.constData());
        return fingerprintOf(where, uid);
    };
    // Made in 2020 so that the expired key's messages can be encrypted for it.
    rita =
        generate(*home, QStringLiteral("Rita Recipient <rita@example.org>"), {past, QStringLiteral("20200101T000000")},
                 QStringLiteral("default"), QStringLiteral("default"), QStringLiteral("0"));
    // gpg gives ultimate trust to keys it generates itself, so Gina's signatures count as valid.
    // Bob's key is only imported and certified by nobody, which is why his signatures give
    // "unverified" instead.
    gina = generate(*home, QStringLiteral("Gina Good <gina@example.org>"), {}, QStringLiteral("ed25519"),
                    QStringLiteral("sign"), QStringLiteral("0"));
    // Created at midnight on 1 January 2020 with a life of one day, so the key has long expired by
    // the real clock that the window uses.
    eve = generate(*home, QStringLiteral("Eve Expired <eve@example.org>"), {past, QStringLiteral("20200101T000000")},
                   QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("1d"));
    // Valid for now. The revocation is imported at the end of this function, after Rex has signed.
    rex = generate(*home, QStringLiteral("Rex Revoked <rex@example.org>"), {}, QStringLiteral("ed25519"),
                   QStringLiteral("sign"), QStringLiteral("0"));
    // Made in the other keyring only, so the window can tell which key signed but has no public
    // key to check the signature with.
    oscar = generate(*outside, QStringLiteral("Oscar Outside <oscar@example.org>"), {}, QStringLiteral("ed25519"),
                     QStringLiteral("sign"), QStringLiteral("0"));
    bob = fingerprintOf(*home, TestKeys::bob);
    QVERIFY(!rita.isEmpty() && !gina.isEmpty() && !eve.isEmpty() && !rex.isEmpty() && !oscar.isEmpty());
    // Oscar's keyring needs Rita to encrypt for her.
    QVERIFY(outside->gpg({QStringLiteral("--import")}, run({QStringLiteral("--export"), rita}, {})) == 0);

    // One hour after Eve's and Rita's keys were made and 23 hours before Eve's expires: the
    // signing succeeds at that faked time, yet the signature is reported as expired today.
    const QStringList then{past, QStringLiteral("20200101T010000")};
    // These have to come before the import of the revocation below, since gpg refuses to sign with
    // a revoked key.
    made.insert(QStringLiteral("revoked"), clearSigned(rex, text.toUtf8()));
    made.insert(QStringLiteral("revoked, encrypted"), encryptSigned(rex));
    made.insert(QStringLiteral("expired"), clearSigned(eve, text.toUtf8(), nullptr, then));
    made.insert(QStringLiteral("expired, encrypted"), encryptSigned(eve, nullptr, then));
    // gpg writes this certificate when it generates a key and names the file after the full
    // fingerprint, so rex must not be a shortened key ID.
    QFile revocation(home->homeDir() + QStringLiteral("/openpgp-revocs.d/") + rex + QStringLiteral(".rev"));
    QVERIFY(revocation.open(QIODevice::ReadOnly));
    // The certificate is kept with a colon before its armor so that it is not imported by accident.
    const QByteArray certificate = revocation.readAll().replace(":-----BEGIN", "-----BEGIN");
    QVERIFY(home->gpg({QStringLiteral("--import")}, certificate) == 0);
    // The commands above started an agent for each keyring. gpg starts one again when a later
    // command needs it.
    home->stopAgent();
    outside->stopAgent();
}

void TestZidIvaSign::cleanup()
{
    // Runs after each data row, failed ones too. A failed check leaves its test at once, perhaps
    // with a modal dialog still open that would block the rows after it.
    DialogAnswerer::closeAllModals();
}

void TestZidIvaSign::cleanupTestCase()
{
    home.reset();
    outside.reset();
}

// Each signer state comes both as a clear-signed text to verify and as an encrypted message to
// decrypt, because the two commands must reach the same verdict. Further rows cover a changed
// text, an inline-signed message and a text with two signatures.
void TestZidIvaSign::verdicts_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("shown"); // what the verdict must name

    const QString verify = QStringLiteral("verifyAct");
    const QString decrypt = QStringLiteral("decryptAct");
    const QByteArray good = clearSigned(gina, text.toUtf8());
    QByteArray bad = good;
    // Changes the signed words and leaves the signature alone, so it no longer fits the text. The
    // signer is still known, hence the verdict must name Gina here too.
    bad.replace("noon", "nine");
    const QStringList ginaShown{QStringLiteral("Gina Good"), spacedFingerprint(gina)};
    const QStringList bobShown{QStringLiteral("Bob Example"), spacedFingerprint(bob)};

    QTest::newRow("good") << good << verify << QStringLiteral("good") << ginaShown;
    QTest::newRow("good, encrypted") << encryptSigned(gina) << decrypt << QStringLiteral("good") << ginaShown;
    QTest::newRow("not certified") << clearSigned(bob, text.toUtf8()) << verify << QStringLiteral("unverified")
                                   << bobShown;
    QTest::newRow("not certified, encrypted")
        << encryptSigned(bob) << decrypt << QStringLiteral("unverified") << bobShown;
    QTest::newRow("bad") << bad << verify << QStringLiteral("bad") << ginaShown;
    // Only the fingerprint is expected: the name is stored in the public key, which the window's
    // keyring lacks.
    QTest::newRow("unknown signer") << clearSigned(oscar, text.toUtf8(), outside.get()) << verify
                                    << QStringLiteral("missing-key") << QStringList{spacedFingerprint(oscar)};
    QTest::newRow("unknown signer, encrypted")
        << encryptSigned(oscar, outside.get()) << decrypt << QStringLiteral("missing-key")
        << QStringList{spacedFingerprint(oscar)};
    const QStringList eveShown{QStringLiteral("Eve Expired"), spacedFingerprint(eve)};
    QTest::newRow("expired") << made.value(QStringLiteral("expired")) << verify << QStringLiteral("expired")
                             << eveShown;
    QTest::newRow("expired, encrypted") << made.value(QStringLiteral("expired, encrypted")) << decrypt
                                        << QStringLiteral("expired") << eveShown;
    const QStringList rexShown{QStringLiteral("Rex Revoked"), spacedFingerprint(rex)};
    QTest::newRow("revoked") << made.value(QStringLiteral("revoked")) << verify << QStringLiteral("revoked")
                             << rexShown;
    QTest::newRow("revoked, encrypted") << made.value(QStringLiteral("revoked, encrypted")) << decrypt
                                        << QStringLiteral("revoked") << rexShown;

    // Gina's signature of the text beside Bob's of another text: one good, one bad.
    const auto signaturePackets = [&](const QByteArray &clear) {
        const qsizetype at = clear.indexOf("-----BEGIN PGP SIGNATURE-----");
        return run({QStringLiteral("--dearmor")}, clear.mid(at));
    };
    const QByteArray packets =
        signaturePackets(good) + signaturePackets(clearSigned(bob, QByteArrayLiteral("Some other text.\n")));
    // Keeps Gina's signed text and puts both signatures into one armor block. The empty line ends
    // the armor headers and is required; the checksum line is optional in OpenPGP and left out.
    const QByteArray both = good.left(good.indexOf("-----BEGIN PGP SIGNATURE-----")) +
                            "-----BEGIN PGP SIGNATURE-----\n\n" + packets.toBase64() +
                            "\n-----END PGP SIGNATURE-----\n";
    // An inline-signed message is opened as a decryption would.
    QTest::newRow("inline-signed") << run({QStringLiteral("--passphrase"), QString(), QStringLiteral("--local-user"),
                                           gina, QStringLiteral("--armor"), QStringLiteral("--sign")},
                                          text.toUtf8())
                                   << verify << QStringLiteral("good") << ginaShown;
    // One bad signature decides the kind although the other is good, but the text must still
    // report both signers.
    QTest::newRow("two signatures, one bad")
        << both << verify << QStringLiteral("bad")
        << QStringList{QStringLiteral("Gina Good"), QStringLiteral("BAD"), spacedFingerprint(bob)};
}

void TestZidIvaSign::verdicts()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QStringList, shown);
    // Stops a row whose input gpg failed to make, which would otherwise show up as a puzzling
    // wrong verdict.
    QVERIFY(!input.isEmpty());

    Window w(home->appDir());
    DialogAnswerer answerer; // none expected: the keys need no password
    w.edit->setPlainText(QString::fromUtf8(input));
    w.trigger(command.toLatin1().constData());
    QTRY_VERIFY(w.idle());
    // A failure box in place of the verdict says why.
    QTRY_VERIFY2(w.status->isVisible(), qPrintable(answerer.unexpectedReport()));
    QCOMPARE(w.kind(), kind);
    for (const QString &part : shown)
        QVERIFY2(w.statusText().contains(part), qPrintable(w.statusText()));
    QVERIFY(answerer.unexpected().isEmpty());
    // The verdict appears beside the editor and must not take its place in the window.
    QCOMPARE(w.window.centralWidget(), static_cast<QWidget *>(w.edit));
    // A clear-signed text stays; a message shows what it carried. The verdict is never part of it.
    if (command == QLatin1String("decryptAct") || input.startsWith("-----BEGIN PGP MESSAGE-----"))
        QCOMPARE(w.edit->toPlainText(), text);
    else
        QCOMPARE(w.edit->toPlainText(), QString::fromUtf8(input));
}

void TestZidIvaSign::verifiedFileBecomesUntitled()
{
    // Signed inline, not clear-signed: the text is packed inside the armor, so verifying replaces
    // the editor's content with it.
    const QByteArray signedMessage = run({QStringLiteral("--passphrase"), QString(), QStringLiteral("--local-user"),
                                          gina, QStringLiteral("--armor"), QStringLiteral("--sign")},
                                         text.toUtf8());
    QTemporaryDir dir(QStringLiteral("/tmp/vmk-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("signed.asc"));
    QVERIFY(TestHome::writeFile(path, signedMessage));
    Window w(home->appDir());
    DialogAnswerer answerer;
    // Queued first because the file dialog comes up inside open(), which has finished by the time
    // the title is checked.
    answerer.enqueue(DialogAnswerer::chooseFile(path));
    w.window.open();
    QVERIFY(w.window.windowTitle().startsWith(QLatin1String("signed.asc")));
    w.trigger("verifyAct");
    QTRY_VERIFY(w.status->isVisible());
    QCOMPARE(w.edit->toPlainText(), text);
    // Save must not write the signed content alone over the signed file.
    QVERIFY2(w.window.windowTitle().startsWith(QLatin1String("untitled.txt")), qPrintable(w.window.windowTitle()));
    // An untitled text makes save() ask for a file name. Refusing it must make save() return false
    // and leave the signed file byte for byte as it was.
    answerer.enqueue(DialogAnswerer::reject());
    QVERIFY(!w.window.save());
    QCOMPARE(TestHome::readFile(path), signedMessage);
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
}

void TestZidIvaSign::verdictGoesWithTheText()
{
    Window w(home->appDir());
    w.edit->setPlainText(QString::fromUtf8(clearSigned(gina, text.toUtf8())));
    w.trigger("verifyAct");
    QTRY_VERIFY(w.status->isVisible());
    QCOMPARE(w.kind(), QStringLiteral("good"));
    w.edit->appendPlainText(QStringLiteral("added later"));
    // Checked without waiting, so the verdict has to be hidden by the text change itself and not
    // by some later event.
    QVERIFY(!w.status->isVisible());
}

void TestZidIvaSign::signOutputs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("signer");
    QTest::addColumn<QString>("password"); // empty: no prompt expected

    // Bob's key has no password and Alice's has one, so each command is run both without and with
    // a prompt.
    QTest::newRow("sign, no password") << QStringLiteral("signAct") << TestKeys::bob << QString();
    QTest::newRow("sign, password") << QStringLiteral("signAct") << TestKeys::alice << TestKeys::alicePass;
    QTest::newRow("encrypt and sign") << QStringLiteral("encryptSignAct") << TestKeys::bob << QString();
    QTest::newRow("encrypt and sign, password")
        << QStringLiteral("encryptSignAct") << TestKeys::alice << TestKeys::alicePass;
}

void TestZidIvaSign::signOutputs()
{
    QFETCH(QString, command);
    QFETCH(QString, signer);
    QFETCH(QString, password);

    Window w(home->appDir());
    // The list is expected to show the keys in the order of keyIds(), which makes an index here a
    // row number there.
    const QStringList order = home->keyIds();
    // Highlighted with a secret part: signs without asking which key.
    w.list->setCurrentRow(int(order.indexOf(signer)));
    const bool encrypting = command == QLatin1String("encryptSignAct");
    // Bob is the recipient in both encrypting rows, whoever signs. His key needs no password, so
    // gpg can decrypt the result below without one.
    if (encrypting)
        w.list->item(int(order.indexOf(TestKeys::bob)))->setCheckState(Qt::Checked);
    DialogAnswerer answerer;
    if (!password.isEmpty())
        answerer.enqueue(DialogAnswerer::acceptInput(password));
    w.edit->setPlainText(text);
    w.trigger(command.toLatin1().constData());
    // The changed text shows that a result has arrived, and idle that the work behind it is over.
    QTRY_VERIFY(w.idle() && w.edit->toPlainText() != text);
    // A password left in the queue would mean that the prompt never came.
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.unexpected().isEmpty());

    const QByteArray output = w.edit->toPlainText().toUtf8();
    QVERIFY(output.startsWith(encrypting ? "-----BEGIN PGP MESSAGE-----" : "-----BEGIN PGP SIGNED MESSAGE-----"));
    QByteArray out, err;
    // Sends gpg's machine-readable status lines to standard error, where they are captured in err
    // whatever the language of the ordinary messages.
    const QStringList args{QStringLiteral("--status-fd"), QStringLiteral("2"),
                           encrypting ? QStringLiteral("--decrypt") : QStringLiteral("--verify")};
    QCOMPARE(home->gpg(args, output, &out, &err), 0);
    // The key ID follows GOODSIG directly, so the signer has to be given in the form that gpg
    // prints there.
    QVERIFY2(err.contains("[GNUPG:] GOODSIG " + signer.toLatin1()), err.constData());
    if (encrypting)
        QCOMPARE(QString::fromUtf8(out), text);
}

// No key is highlighted here, so the window has to ask who signs. The handler notes the offered
// keys, picks Bob's and accepts.
void TestZidIvaSign::signerChoice()
{
    Window w(home->appDir());
    DialogAnswerer answerer;
    QStringList offered;
    answerer.enqueue([&](QWidget *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        // Returns from the handler only; the test function itself carries on to its own checks.
        QVERIFY(input);
        offered = input->comboBoxItems();
        for (const QString &item : offered) {
            if (item.contains(TestKeys::bob))
                input->setTextValue(item);
        }
        input->accept();
    });
    w.edit->setPlainText(text);
    w.trigger("signAct");
    QTRY_VERIFY(w.idle() && w.edit->toPlainText() != text);
    // Only keys with a secret part: not Carol's.
    QCOMPARE(offered.size(), home->keyIds(true).size());
    QByteArray err;
    QCOMPARE(home->gpg({QStringLiteral("--status-fd"), QStringLiteral("2"), QStringLiteral("--verify")},
                       w.edit->toPlainText().toUtf8(), nullptr, &err),
             0);
    QVERIFY2(err.contains("[GNUPG:] GOODSIG " + TestKeys::bob.toLatin1()), err.constData());
}

void TestZidIvaSign::passwordOnly_data()
{
    QTest::addColumn<bool>("oursFirst"); // encrypted by velmora and decrypted by gpg, or the other way round
    QTest::addColumn<QString>("password");
    QTest::newRow("velmora to gpg") << true << QStringLiteral("correct horse");
    QTest::newRow("gpg to velmora") << false << QStringLiteral("correct horse");
    // The password reaches gpg as a command argument and the window through its prompt. Decryption
    // succeeds only if both turn it into the same bytes.
    QTest::newRow("gpg to velmora, non-ASCII") << false << QStringLiteral("pässwörd-Ωμέγα");
}

void TestZidIvaSign::passwordOnly()
{
    QFETCH(bool, oursFirst);
    QFETCH(QString, password);
    Window w(home->appDir());
    const QStringList withPassword{QStringLiteral("--passphrase"), password};
    DialogAnswerer answerer;
    if (oursFirst) {
        // Fills in both fields and then clicks OK, so the dialog goes through its own acceptance
        // path.
        answerer.enqueue([password](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(password);
            dialog->findChild<QLineEdit *>(QStringLiteral("repeat"))->setText(password);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        w.edit->setPlainText(text);
        w.trigger("encryptPasswordAct");
        QTRY_VERIFY(w.idle() && w.edit->toPlainText().startsWith(QLatin1String("-----BEGIN PGP MESSAGE-----")));
        QByteArray out;
        QCOMPARE(
            home->gpg(withPassword + QStringList{QStringLiteral("--decrypt")}, w.edit->toPlainText().toUtf8(), &out),
            0);
        QCOMPARE(QString::fromUtf8(out), text);
        return;
    }
    const QString message = QString::fromUtf8(
        run(withPassword + QStringList{QStringLiteral("--armor"), QStringLiteral("--symmetric")}, text.toUtf8()));
    // Asked each time: neither the agent nor velmora keeps a message's password.
    for (int round = 0; round < 2; ++round) {
        answerer.enqueue(DialogAnswerer::acceptInput(password));
        // Puts the encrypted message back, since the first round left the decrypted text in the
        // editor.
        w.edit->setPlainText(message);
        w.trigger("decryptAct");
        QTRY_COMPARE(w.edit->toPlainText(), text);
        QCOMPARE(answerer.pending(), 0);
        QVERIFY(answerer.seen().last().text.contains(QLatin1String("This message is protected by a password.")));
    }
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestZidIvaSign::passwordsMustMatch()
{
    Window w(home->appDir());
    // Starts as true so that the check below also fails if the handler never gets as far as
    // reading the button.
    bool okEnabled = true;
    DialogAnswerer answerer;
    answerer.enqueue([&](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("one"));
        dialog->findChild<QLineEdit *>(QStringLiteral("repeat"))->setText(QStringLiteral("two"));
        okEnabled = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled();
        static_cast<QDialog *>(dialog)->reject();
    });
    w.edit->setPlainText(text);
    w.trigger("encryptPasswordAct");
    QTRY_COMPARE(answerer.pending(), 0);
    QVERIFY(!okEnabled);
    QCOMPARE(w.edit->toPlainText(), text);
}

void TestZidIvaSign::mangledMessages_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const QString plain = QStringLiteral("secret line\n");
    const QString message =
        QString::fromUtf8(run({QStringLiteral("--armor"), QStringLiteral("--trust-model"), QStringLiteral("always"),
                               QStringLiteral("--recipient"), TestKeys::bob, QStringLiteral("--encrypt")},
                              plain.toUtf8()));
    // Quotes a block as a mail program would. The block ends in a newline, so split() yields a
    // last empty piece that must go, or a stray quoted line would follow. Empty lines get the
    // prefix without its blank: "a\n\nb\n" with "> " becomes "> a\n>\n> b\n".
    const auto quote = [](const QString &block, const QString &prefix) {
        QStringList lines = block.split(QLatin1Char('\n'));
        lines.removeLast();
        for (QString &line : lines)
            line = line.isEmpty() ? prefix.trimmed() : prefix + line;
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    };
    // The decrypted line takes over the prefix of the block it replaces. Block and plaintext both
    // end in a newline, yet only one may remain before "Thanks!".
    QTest::newRow("quoted once") << QStringLiteral("Tom wrote:\n") + quote(message, QStringLiteral("> ")) +
                                        QStringLiteral("Thanks!\n")
                                 << QStringLiteral("Tom wrote:\n> secret line\nThanks!\n");
    QTest::newRow("quoted twice") << quote(quote(message, QStringLiteral("> ")), QStringLiteral("> "))
                                  << QStringLiteral("> > secret line\n");
    QTest::newRow("quoted three times") << quote(message, QStringLiteral(">>> "))
                                        << QStringLiteral(">>> secret line\n");
    QTest::newRow("CRLF") << QString(message).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) << plain;
    // The replacement puts two blanks at the end of every line. Those after the END line lie
    // outside the message, so they stay behind the decrypted line.
    QTest::newRow("indented, trailing blanks")
        << QStringLiteral("Here:\n") +
               quote(message, QStringLiteral("    ")).replace(QLatin1Char('\n'), QStringLiteral("  \n"))
        << QStringLiteral("Here:\n    secret line  \n");
    QTest::newRow("text before and after") << QStringLiteral("Before\n\n") + message + QStringLiteral("\nAfter\n")
                                           << QStringLiteral("Before\n\nsecret line\n\nAfter\n");
    // Both messages are decrypted in one go, and only the second result gets a prefix, as each
    // block has its own.
    QTest::newRow("two blocks") << message + QStringLiteral("--\n") + quote(message, QStringLiteral("> "))
                                << QStringLiteral("secret line\n--\n> secret line\n");
}

void TestZidIvaSign::mangledMessages()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    Window w(home->appDir());
    DialogAnswerer answerer;
    w.edit->setPlainText(input);
    w.trigger("decryptAct");
    QTRY_VERIFY(w.idle());
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(w.edit->toPlainText(), expected);
    // Messages inside other text are replaced in one step that one undo takes back.
    if (expected != QLatin1String("secret line\n")) {
        // Only the CRLF row skips this, since there the message is the whole text.
        QVERIFY(w.edit->document()->isUndoAvailable());
        w.edit->undo();
        QCOMPARE(w.edit->toPlainText(), input);
    }
}

void TestZidIvaSign::noMessage()
{
    Window w(home->appDir());
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.edit->setPlainText(QStringLiteral("Nothing encrypted here.\n"));
    w.trigger("decryptAct");
    // The text is not going to change, so the answered error box is the sign that the command has
    // run.
    QTRY_COMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Error decrypting:"));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("No OpenPGP message found in the text."));
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("Nothing encrypted here.\n"));
}

void TestZidIvaSign::importQuotedKey()
{
    // An empty keyring of its own, because home already holds Carol's key and the import would
    // show no difference.
    TestHome fresh;
    QVERIFY(fresh.isValid());
    Window w(fresh.appDir());
    QString key = QString::fromUtf8(TestHome::readData(TestKeys::carolFile));
    // Trimming removes the final newline, which would otherwise leave a lone prefix at the end.
    // The first line gets its prefix separately, as replace() reaches only the lines that follow a
    // newline.
    key = QStringLiteral("> ") + key.trimmed().replace(QLatin1Char('\n'), QStringLiteral("\n> "));
    w.edit->setPlainText(QStringLiteral("Carol's key, as she sent it:\n") + key + QStringLiteral("\nCheers\n"));
    DialogAnswerer answerer;
    w.trigger("importFromEditAct");
    // Waits for the keyring itself to hold exactly Carol's key, then checks that the window's list
    // has followed.
    QTRY_COMPARE(fresh.keyIds(), QStringList{TestKeys::carol});
    QCOMPARE(w.list->count(), 1);
}

// The class uses Q_OBJECT inside a .cpp file, so the code that moc generates for it has to be
// included after its definition.
QTEST_MAIN(TestZidIvaSign)
#include "tst_zidiva_sign.moc"
