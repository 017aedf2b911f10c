/*
 * Drives key certification end to end against real gpg keyrings: a message signed by a key made in
 * a second home is verified, the signer's key is certified, and the same message is verified
 * again. initTestCase() builds both keyrings once and the tests share them, so a certification
 * made in one row is still there in later ones. That is why each certify row has a correspondent
 * of its own. Dialogs are answered by handlers queued on a DialogAnswerer, in the order the
 * dialogs will appear, before the action that opens them.
 */
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString coraPass = QStringLiteral("cora-pass");
const QString text = QStringLiteral("The keys are under the mat.\n");

// The signature classes ("10l" local, "10x" exportable) of signerKeyId's certifications on the key.
QStringList certificationsBy(const TestHome &home, const QString &fingerprint, const QString &signerKeyId)
{
    // The exit status is not looked at: a failed run leaves no matching lines, and the empty list
    // then fails the caller's comparison.
    QByteArray out;
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--check-sigs"), fingerprint}, QByteArray(), &out);
    QStringList classes;
    for (const QByteArray &line : out.split('\n')) {
        // Field 4 is the signer's key ID and field 10 the class. value() gives an empty array past
        // the end, so short records and the blank last line need no bounds check.
        const QList<QByteArray> fields = line.split(':');
        // "sig:!:...": checked and good.
        if (fields.value(0) == "sig" && fields.value(1) == "!" && fields.value(4) == signerKeyId.toLatin1())
            classes.append(QString::fromLatin1(fields.value(10)));
    }
    return classes;
}

} // namespace

// Certifying a compared key from velmora alone turns a yellow verdict green.
class TestCertify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void certify_data();
    void certify();
    void refusals_data();
    void refusals();

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TestHome> outside; // where the correspondents' keys were made
    // Full fingerprints, except coraId: the last 16 digits, the form in which gpg's listings name
    // a signer.
    QString cora, coraId, olga, otto, eve, juergen;
    // Keyed by full fingerprint; only Olga and Otto have an entry.
    QHash<QString, QString> messages; // a clear-signed text by each correspondent
};

void TestCertify::initTestCase()
{
    // Windows come and go with each row, and the last one closing must not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
    home = std::make_unique<TestHome>();
    outside = std::make_unique<TestHome>();
    QVERIFY(home->isValid() && outside->isValid());
    {
        CryptContext configure(home->appDir());
    }
    QVERIFY(home->importKeys({TestKeys::juergenFile}));
    // QVERIFY returns without a value, so it cannot be used in here; a failed run only warns, and
    // the check for empty fingerprints below stops the test. The extra options go in front because
    // gpg wants its options before the command.
    const auto generate = [](const TestHome &where, const QString &uid, const QString &password,
                             const QStringList &extra = {}, const QString &expire = QStringLiteral("0")) {
        QByteArray err;
        if (where.gpg(extra + QStringList{QStringLiteral("--passphrase"), password, QStringLiteral("--quick-gen-key"),
                                          uid, QStringLiteral("ed25519"), QStringLiteral("sign,cert"), expire},
                      QByteArray(), nullptr, &err) != 0)
            qWarning("key generation failed: %s", err.constData());
        return fingerprintOf(where, uid);
    };
    cora = generate(*home, QStringLiteral("Cora Certifier <cora@example.org>"), coraPass);
    coraId = cora.right(16);
    olga = generate(*outside, QStringLiteral("Olga Outside <olga@example.org>"), QString());
    otto = generate(*outside, QStringLiteral("Otto Outside <otto@example.org>"), QString());
    // Made under a clock set back to 2020 with a life of one day, so the key has long expired by
    // the real clock.
    eve = generate(*outside, QStringLiteral("Eve Expired <eve@example.org>"), QString(),
                   {QStringLiteral("--faked-system-time"), QStringLiteral("20200101T000000")}, QStringLiteral("1d"));
    juergen = fingerprintOf(*home, TestKeys::juergen);
    QVERIFY(!cora.isEmpty() && !olga.isEmpty() && !otto.isEmpty() && !eve.isEmpty() && !juergen.isEmpty());
    // Eve is left out: gpg does not sign with an expired key, and her row needs no message.
    for (const QString &who : {olga, otto}) {
        QByteArray signedText;
        QVERIFY(outside->gpg({QStringLiteral("--local-user"), who, QStringLiteral("--clearsign")}, text.toUtf8(),
                             &signedText) == 0);
        messages.insert(who, QString::fromUtf8(signedText));
    }
    QByteArray keys;
    // A plain export carries no secret parts, so in home these are other people's keys and Cora's
    // remains the one to certify with.
    QVERIFY(outside->gpg({QStringLiteral("--armor"), QStringLiteral("--export"), olga, otto, eve}, QByteArray(),
                         &keys) == 0);
    QVERIFY(home->gpg({QStringLiteral("--import")}, keys) == 0);
    // Jürgen carries Cora's certification already.
    QVERIFY(home->gpg({QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"), QStringLiteral("--passphrase"),
                       coraPass, QStringLiteral("--local-user"), cora, QStringLiteral("--quick-lsign-key"), juergen}) ==
            0);
    // An agent can hold a passphrase it has been given. Stopping it makes certify() meet a real
    // password prompt for Cora's key.
    home->stopAgent();
    outside->stopAgent();
}

void TestCertify::cleanup()
{
    // A failed check returns from the test at once, perhaps with a modal dialog still open, which
    // would block the next row.
    DialogAnswerer::closeAllModals();
}

void TestCertify::cleanupTestCase()
{
    home.reset();
    outside.reset();
}

void TestCertify::certify_data()
{
    // The two rows vary scope and starting point together. Each key is certified once, so either
    // row can run alone or first.
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("localOnly");
    QTest::addColumn<bool>("fromDetails"); // from the open Key Details, else from the signature bar
    QTest::newRow("only for me, from Key Details") << olga << true << true;
    QTest::newRow("exportable, from the signature bar") << otto << false << false;
}

void TestCertify::certify()
{
    QFETCH(QString, who);
    QFETCH(bool, localOnly);
    QFETCH(bool, fromDetails);

    TestWindow w(home->appDir());
    auto *status = w.window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    auto *barButton = status->findChild<QPushButton *>(QStringLiteral("certifyButton"));
    w.edit->setPlainText(messages.value(who));
    w.trigger("verifyAct");
    QTRY_VERIFY(status->isVisible());
    // The starting point: the signature is good, but nothing in this keyring vouches for the key
    // yet.
    QCOMPARE(status->property("kind").toString(), QStringLiteral("unverified"));
    QVERIFY(barButton->isVisible());

    DialogAnswerer answerer;
    // Each flag starts as the opposite of what is expected, so a handler that never ran fails the
    // checks below.
    bool okBeforeCompared = true, okAfterCompared = false, localByDefault = false;
    QString shownFingerprint;
    QStringList userIds;
    int signers = 0;
    // A check that fails in here leaves only the lambda, not the test, so the findings are stored
    // and checked after the run.
    answerer.enqueue([&](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("certifyKeyDialog"));
        auto *ids = dialog->findChild<QListWidget *>(QStringLiteral("userIds"));
        for (int row = 0; row < ids->count(); ++row) {
            if (ids->item(row)->checkState() == Qt::Checked)
                userIds.append(ids->item(row)->text());
        }
        shownFingerprint = dialog->findChild<QLabel *>(QStringLiteral("fingerprint"))->text();
        auto *with = dialog->findChild<QComboBox *>(QStringLiteral("certifyWith"));
        signers = with->count();
        auto *local = dialog->findChild<QCheckBox *>(QStringLiteral("localOnly"));
        // Read before the row's own choice overwrites it.
        localByDefault = local->isChecked();
        local->setChecked(localOnly);
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // OK is read on both sides of ticking the comparison box, to show that the tick is what
        // enables it.
        okBeforeCompared = ok->isEnabled();
        dialog->findChild<QCheckBox *>(QStringLiteral("compared"))->setChecked(true);
        okAfterCompared = ok->isEnabled();
        ok->click();
    });
    // A wrong password first: asked again in the same run, and the wrong one is not kept.
    answerer.enqueue(DialogAnswerer::acceptInput(QStringLiteral("wrong")));
    answerer.enqueue(DialogAnswerer::acceptInput(coraPass));

    QDialog *details = nullptr;
    if (fromDetails) {
        // The index in keyIds() is used as the list's row, which holds only while both have the
        // same order.
        w.list->setCurrentRow(int(home->keyIds().indexOf(who.right(16))));
        w.trigger("keyDetailsAct");
        QTRY_VERIFY((details = w.window.findChild<QDialog *>(QStringLiteral("keyDetailsDialog"))));
        QCOMPARE(details->findChild<QLabel *>(QStringLiteral("validity"))->text(), QStringLiteral("unknown"));
        details->findChild<QPushButton *>(QStringLiteral("certifyButton"))->click();
    } else {
        barButton->click();
    }
    // Both prompts come from the engine's run, the second after the agent has turned the first
    // password down: engine time, which two busy cores stretch to over half of QTRY's five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(answerer.pending(), 0, 60000);
    // No pending answers means only that the last prompt was answered; the engine still has to
    // write the certification that gpg is asked about below.
    QVERIFY(waitForIdle(&w.window));
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QVERIFY(!okBeforeCompared);
    QVERIFY(okAfterCompared);
    QVERIFY(localByDefault);
    QCOMPARE(signers, 1);
    QCOMPARE(shownFingerprint, spacedFingerprint(who));
    QCOMPARE(userIds.size(), 1);
    // Entry 0 is the certify dialog, 1 the first password prompt and 2 the repeated one, which
    // must say why it asks again.
    QVERIFY(answerer.seen().at(2).text.contains(QLatin1String("Wrong password")));

    // The whole list is compared, so a second certification by Cora would fail as well as a wrong
    // class.
    QCOMPARE(certificationsBy(*home, who, coraId),
             QStringList{localOnly ? QStringLiteral("10l") : QStringLiteral("10x")});
    // A local certification stays in this keyring.
    QByteArray exported, packets;
    // gpg leaves local signatures out of a plain export, so Olga's packets must not name Cora's
    // key while Otto's must.
    QVERIFY(home->gpg({QStringLiteral("--export"), who}, QByteArray(), &exported) == 0);
    QVERIFY(home->gpg({QStringLiteral("--list-packets")}, exported, &packets) == 0);
    QCOMPARE(packets.contains("keyid " + coraId.toLatin1()), !localOnly);

    // The verdict on show is not turned green by itself: the bar drops its button and asks for
    // another verification.
    QVERIFY(!barButton->isVisible());
    QVERIFY(status->property("text").toString().contains(QLatin1String("verify again")));
    // The list and the open details show the new validity; the same message now verifies green.
    if (details)
        QCOMPARE(details->findChild<QLabel *>(QStringLiteral("validity"))->text(), QStringLiteral("full"));
    const int row = int(home->keyIds().indexOf(who.right(16)));
    QTRY_VERIFY(w.list->item(row)->toolTip().contains(QLatin1String("Validity: full")));
    w.edit->setPlainText(messages.value(who));
    w.trigger("verifyAct");
    QTRY_VERIFY(status->isVisible());
    QCOMPARE(status->property("kind").toString(), QStringLiteral("good"));
    QVERIFY(!barButton->isVisible());
    if (details)
        details->close();
}

void TestCertify::refusals_data()
{
    // Qt Test calls this after initTestCase(), so the fingerprints are already filled in.
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("said");
    QTest::newRow("own key") << cora << QStringLiteral("is your own key");
    QTest::newRow("expired key") << eve << QStringLiteral("is revoked or expired");
    QTest::newRow("already certified") << juergen << QStringLiteral("is already certified by the chosen key");
}

void TestCertify::refusals()
{
    QFETCH(QString, who);
    QFETCH(QString, said);
    TestWindow w(home->appDir());
    w.list->setCurrentRow(int(home->keyIds().indexOf(who.right(16))));
    QByteArray before;
    // Taken before the attempt, to be compared byte for byte with the listing after it.
    home->gpg({QStringLiteral("--with-colons"), QStringLiteral("--check-sigs"), who}, QByteArray(), &before);

    DialogAnswerer answerer;
    // Only this refusal depends on the certifying key chosen in the dialog, so the dialog opens
    // first. The other two come before it, and a handler queued for it would take the message box
    // instead.
    if (who == juergen) {
        answerer.enqueue([](QWidget *dialog) {
            dialog->findChild<QCheckBox *>(QStringLiteral("compared"))->setChecked(true);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
    }
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.trigger("certifyKeyAct");
    QTRY_COMPARE(answerer.pending(), 0);
    QTRY_VERIFY(w.idle());
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QVERIFY2(answerer.seen().last().text.contains(said), qPrintable(answerer.seen().last().text));
    QByteArray after;
    home->gpg({QStringLiteral("--with-colons"), QStringLiteral("--check-sigs"), who}, QByteArray(), &after);
    QCOMPARE(after, before);
}

QTEST_MAIN(TestCertify)
#include "tst_certify.moc"
