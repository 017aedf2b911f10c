/*
 * Drives the main window against a test GnuPG home and checks whom an encrypted message is really
 * for. A test sets the ticked keys, the own-key controls and the text, triggers a command and
 * waits for the editor to change. It then compares what gpg finds in the message's packets, the
 * sentence in the status bar, or both. Packets name encryption subkeys, not the keys one ticks, so
 * initTestCase first records the subkey of each imported key. The shared home keeps the window's
 * settings from one test to the next, so a test has to set the controls it relies on; noOwnKey and
 * vouchedRecipient build a home of their own, as they need other keys or other trust.
 */
#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "keylist.h"
#include "testhome.h"
#include "testwindow.h"
#include "zidiva.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QtTest>

namespace {

const QString text = QStringLiteral("For your eyes only.\n");

// The key ids of the encryption subkeys of a key.
QStringList encryptionSubkeys(const TestHome &home, const QString &key)
{
    // Asks gpg for its colon-separated listing, one record per line. Counted from 0, field 0 is
    // the record type, field 4 the key id and field 11 the capabilities. QList::value gives an
    // empty array past the end, so short lines and the empty last one are passed over.
    QByteArray out;
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), key}, QByteArray(), &out);
    QStringList ids;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        // The small "e" stands for this subkey's own ability to encrypt; a signing subkey has a
        // "sub" record too, but no "e".
        if (fields.value(0) == "sub" && fields.value(11).contains('e'))
            ids.append(QString::fromLatin1(fields.value(4)));
    }
    return ids;
}

// Whom the message is encrypted to, as the engine lists its packets.
QSet<QString> recipientsOf(const TestHome &home, const QByteArray &message)
{
    // A packet line reads like ":pubkey enc packet: version 3, algo 18, keyid 0123456789ABCDEF".
    // The 6 skips "keyid " and the 16 takes the hex digits of a long key id. As a set, the result
    // says nothing of the order of the packets.
    QByteArray out;
    home.gpg({QStringLiteral("--list-packets")}, message, &out);
    QSet<QString> ids;
    for (const QByteArray &line : out.split('\n')) {
        const qsizetype at = line.indexOf(":pubkey enc packet:");
        const qsizetype keyid = line.indexOf("keyid ");
        // Other packets can carry a key id as well, a signature for one, so both parts must be on
        // the same line.
        if (at >= 0 && keyid >= 0)
            ids.insert(QString::fromLatin1(line.mid(keyid + 6, 16)));
    }
    return ids;
}

} // namespace

// "Also encrypt for me", and the status line that tells whom a message is for.
class TestRecipients : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void encryptFor_data();
    void encryptFor();
    void noKeyTicked();
    void hiddenRecipientsNamed();
    void choiceIsRemembered();
    void noOwnKey();
    void uncertifiedMark();
    void vouchedRecipient_data();
    void vouchedRecipient();

private:
    // Made in initTestCase and shared by the tests that don't build a home of their own; what one
    // of them saves there, the next one finds.
    std::unique_ptr<TestHome> home;
    QHash<QString, QString> subkey; // key id -> its encryption subkey's id
};

// Runs once before the tests. A failed check here means that no test function runs, so the tests
// can count on all four keys and their subkeys.
void TestRecipients::initTestCase()
{
    // Windows are opened and closed test after test; without this, closing the last one would ask
    // the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    home = std::make_unique<TestHome>();
    QVERIFY(home->isValid());
    {
        // In a scope of its own, so that the context is gone again before gpg imports the keys.
        CryptContext configure(home->appDir());
    }
    QVERIFY(home->importKeys({TestKeys::aliceFile, TestKeys::bobFile, TestKeys::carolFile, TestKeys::juergenFile}));
    for (const QString &key : {TestKeys::alice, TestKeys::bob, TestKeys::carol, TestKeys::juergen}) {
        const QStringList ids = encryptionSubkeys(*home, key);
        // The map has room for one subkey per key, so a test key with none or several must stop
        // the run here and not give a wrong expectation later.
        QCOMPARE(ids.size(), 1);
        subkey.insert(key, ids.first());
    }
}

// Runs after every test function and every data row, also after a failed check, so a dialog left
// open can't block the next one.
void TestRecipients::cleanup()
{
    DialogAnswerer::closeAllModals();
}

void TestRecipients::cleanupTestCase()
{
    home.reset();
}

// One row per combination of command, ticked keys and own-key controls. The recipients are
// compared as a set, so their order in a row is free, while the status must match to the letter.
// An empty status means that the status bar is not checked.
void TestRecipients::encryptFor_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("forMe");
    QTest::addColumn<QString>("selfKey");
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("status");

    const QString encrypt = QStringLiteral("encryptAct");
    // Names are isolated for direction within the sentence.
    const QString juergen = QStringLiteral("\u2068Jürgen Müller\u2069"),
                  carol = QStringLiteral("\u2068Carol Example\u2069");
    // Starts with a space because it is appended to the first sentence. Both parts are filled in
    // before they are joined, so each has its own %1.
    const QString juergenWarning = QStringLiteral(" %1's key is not certified: compare its fingerprint.").arg(juergen);
    QTest::newRow("off: the ticked keys only")
        << encrypt << QStringList{TestKeys::juergen} << false << TestKeys::alice << QStringList{TestKeys::juergen}
        << QStringLiteral("Encrypted for %1.").arg(juergen) + juergenWarning;
    QTest::newRow("on: the own key after the ticked ones")
        << encrypt << QStringList{TestKeys::juergen} << true << TestKeys::alice
        << QStringList{TestKeys::juergen, TestKeys::alice}
        << QStringLiteral("Encrypted for %1 and you.").arg(juergen) + juergenWarning;
    // Carol and Jürgen are both uncertified, so the warning takes its plural form. The arg call
    // with two values fills each %1 and each %2, which name the same two people in both sentences.
    QTest::newRow("on, another own key chosen")
        << encrypt << QStringList{TestKeys::carol, TestKeys::juergen} << true << TestKeys::bob
        << QStringList{TestKeys::carol, TestKeys::juergen, TestKeys::bob}
        << QStringLiteral("Encrypted for %1, %2 and you. The keys of %1 and %2 are not certified: compare their "
                          "fingerprints.")
               .arg(carol, juergen);
    // Bob is ticked and is the own key too: he counts once among the recipients, and the sentence
    // calls him "you" and leaves out his name.
    QTest::newRow("on, the own key ticked as well")
        << encrypt << QStringList{TestKeys::bob, TestKeys::juergen} << true << TestKeys::bob
        << QStringList{TestKeys::bob, TestKeys::juergen}
        << QStringLiteral("Encrypted for %1 and you.").arg(juergen) + juergenWarning;
    QTest::newRow("encrypt and sign, on") << QStringLiteral("encryptSignAct") << QStringList{TestKeys::juergen} << true
                                          << TestKeys::alice << QStringList{TestKeys::juergen, TestKeys::alice}
                                          << QStringLiteral("Encrypted for %1 and you.").arg(juergen) + juergenWarning;
    // Here the ticked key and the own-key box must both be without effect: the expected set of
    // public-key recipients is empty.
    QTest::newRow("encrypt with password: never for a key")
        << QStringLiteral("encryptPasswordAct") << QStringList{TestKeys::juergen} << true << TestKeys::alice
        << QStringList() << QString();
}

void TestRecipients::encryptFor()
{
    QFETCH(QString, command);
    QFETCH(QStringList, ticked);
    QFETCH(bool, forMe);
    QFETCH(QString, selfKey);
    QFETCH(QStringList, recipients);
    QFETCH(QString, status);

    TestWindow w(home->appDir());
    auto *tick = w.window.findChild<QCheckBox *>(QStringLiteral("encryptToSelf"));
    auto *choice = w.window.findChild<QComboBox *>(QStringLiteral("selfKey"));
    QVERIFY(tick && choice);
    // Alice and Bob: both own keys that can encrypt.
    QCOMPARE(choice->count(), 2);
    // Set in every row, as the window may start with what an earlier row left in the settings.
    tick->setChecked(forMe);
    for (int i = 0; i < choice->count(); ++i) {
        // Compares the end only, so the entry may hold a full fingerprint, which ends in the key
        // id.
        if (choice->itemData(i).toString().endsWith(selfKey))
            choice->setCurrentIndex(i);
    }
    w.tick(*home, ticked);
    // Bob, highlighted, signs without a password.
    w.list->setCurrentRow(int(home->keyIds().indexOf(TestKeys::bob)));

    // Set up before the command is triggered, so that it is there when a dialog opens. Only the
    // password command has an answer queued; in the other rows any dialog is unexpected and fails
    // the test further down.
    DialogAnswerer answerer;
    if (command == QLatin1String("encryptPasswordAct"))
        answerer.enqueue([](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("pw"));
            dialog->findChild<QLineEdit *>(QStringLiteral("repeat"))->setText(QStringLiteral("pw"));
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
    w.edit->setPlainText(text);
    w.trigger(command.toLatin1().constData());
    // Being idle is not enough, since the window is idle before the work starts as well; the
    // changed text shows that the result has arrived.
    QTRY_VERIFY(w.idle() && w.edit->toPlainText() != text);
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));

    // Translates the keys of the row into subkey ids, the form recipientsOf reports. For Jürgen
    // and Alice that makes two ids, for the password row an empty set.
    QSet<QString> expected;
    for (const QString &key : recipients)
        expected.insert(subkey.value(key));
    QCOMPARE(recipientsOf(*home, w.window.editorBytes()), expected);
    if (!status.isEmpty())
        QCOMPARE(w.window.statusBar()->currentMessage(), status);
}

// With nothing ticked the own key is not encrypted for alone: "No Key Selected" as ever.
// A ticked key the search hides is still a recipient, and the status line names it.
void TestRecipients::hiddenRecipientsNamed()
{
    TestWindow w(home->appDir());
    auto *tick = w.window.findChild<QCheckBox *>(QStringLiteral("encryptToSelf"));
    QVERIFY(tick);
    tick->setChecked(false);
    // Both keys are ticked while the whole list is in view; the search comes after, so the test is
    // about ticks that go out of sight.
    w.tick(*home, {TestKeys::carol, TestKeys::juergen});
    auto *search = w.window.findChild<QLineEdit *>(QStringLiteral("keyFilter"));
    QVERIFY(search);
    search->setText(QStringLiteral("carol"));
    const QString text = QStringLiteral("for two, one out of sight");
    w.edit->setPlainText(text);
    w.trigger("encryptAct");
    QTRY_VERIFY(w.idle() && w.edit->toPlainText() != text);
    QCOMPARE(recipientsOf(*home, w.window.editorBytes()),
             (QSet<QString>{subkey.value(TestKeys::carol), subkey.value(TestKeys::juergen)}));
    const QString status = w.window.statusBar()->currentMessage();
    // Only the end is compared, as the sentences before it are covered by encryptFor. "carol"
    // leaves Carol in view and hides Jürgen, hence the count of 1 and his name alone.
    QVERIFY2(status.endsWith(QStringLiteral(
                 " The search hides 1 of these keys: \u2068J\u00fcrgen M\u00fcller <juergen@example.org>\u2069.")),
             qPrintable(status));
}

// The own key is added to ticked keys but doesn't stand in for them: with the box on and no key
// ticked, the command ends in a message box and the text stays as it was.
void TestRecipients::noKeyTicked()
{
    TestWindow w(home->appDir());
    w.window.findChild<QCheckBox *>(QStringLiteral("encryptToSelf"))->setChecked(true);
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.edit->setPlainText(text);
    w.trigger("encryptAct");
    QTRY_COMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("No Key Selected"));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("No Key Selected"));
    QCOMPARE(w.edit->toPlainText(), text);
}

// Opens three windows one after the other on the same home. The first two are destroyed at the end
// of their scopes before the next one is made, so a choice can reach the next window only by way
// of what was saved.
void TestRecipients::choiceIsRemembered()
{
    const QString settings = home->appDir() + QStringLiteral("/settings/velmora.ini");
    // Earlier tests have saved their own choices; without the file the first window shows the
    // default, which is a ticked box.
    QFile::remove(settings);
    {
        TestWindow w(home->appDir());
        auto *tick = w.window.findChild<QCheckBox *>(QStringLiteral("encryptToSelf"));
        QVERIFY(tick->isChecked());
        tick->setChecked(false);
    }
    {
        TestWindow w(home->appDir());
        auto *tick = w.window.findChild<QCheckBox *>(QStringLiteral("encryptToSelf"));
        auto *choice = w.window.findChild<QComboBox *>(QStringLiteral("selfKey"));
        QVERIFY(!tick->isChecked());
        tick->setChecked(true);
        choice->setCurrentIndex(choice->findData(choice->itemData(1)));
    }
    QVERIFY(QFileInfo::exists(settings));
    TestWindow w(home->appDir());
    auto *choice = w.window.findChild<QComboBox *>(QStringLiteral("selfKey"));
    QVERIFY(w.window.findChild<QCheckBox *>(QStringLiteral("encryptToSelf"))->isChecked());
    QCOMPARE(choice->currentIndex(), 1);
    // Puts the first own key back for the tests that follow in the same home.
    choice->setCurrentIndex(0);
}

// With Carol's public key alone there is no own key to add, so the box must be off and disabled,
// and the message is for Carol only. Her subkey is looked up in the fresh home, where the message
// was made.
void TestRecipients::noOwnKey()
{
    TestHome fresh;
    QVERIFY(fresh.isValid());
    QVERIFY(fresh.importKeys({TestKeys::carolFile}));
    TestWindow w(fresh.appDir());
    auto *tick = w.window.findChild<QCheckBox *>(QStringLiteral("encryptToSelf"));
    QVERIFY(!tick->isChecked());
    QVERIFY(!tick->isEnabled());
    w.tick(fresh, {TestKeys::carol});
    w.edit->setPlainText(text);
    w.trigger("encryptAct");
    QTRY_VERIFY(w.idle() && w.edit->toPlainText() != text);
    QCOMPARE(recipientsOf(fresh, w.window.editorBytes()),
             QSet<QString>{encryptionSubkeys(fresh, TestKeys::carol).value(0)});
}

void TestRecipients::uncertifiedMark()
{
    TestWindow w(home->appDir());
    const QStringList order = home->keyIds();
    for (const QString &key : {TestKeys::alice, TestKeys::bob, TestKeys::carol, TestKeys::juergen}) {
        const QListWidgetItem *row = w.list->item(int(order.indexOf(key)));
        // The own keys, Alice and Bob, carry no mark; the other two must have the role set, the
        // words in the tooltip and no icon.
        const bool own = key == TestKeys::alice || key == TestKeys::bob;
        QCOMPARE(row->data(KeyList::UncertifiedRole).toBool(), !own);
        QCOMPARE(row->toolTip().contains(QLatin1String("Not certified")), !own);
        // The mark is beside the row, not in its text nor in its icon.
        QVERIFY(!row->text().contains(QLatin1Char('?')));
        QCOMPARE(row->icon().isNull(), !own);
    }
}

void TestRecipients::vouchedRecipient_data()
{
    QTest::addColumn<bool>("aliceTrusted");
    QTest::addColumn<QString>("status");
    // Alice certified "Mallory Real", not the primary "Your Bank Security".
    // Names are isolated from the text around them.
    const QString real = QStringLiteral("\u2068Mallory Real\u2069");
    // The user id shown when no certification counts, and then the warning has to follow.
    const QString bank = QStringLiteral("\u2068Your Bank Security\u2069");
    QTest::newRow("one user id certified") << true << QStringLiteral("Encrypted for %1.").arg(real);
    QTest::newRow("none certified")
        << false << QStringLiteral("Encrypted for %1. %1's key is not certified: compare its fingerprint.").arg(bank);
}

// Whom a message is for is said by a user id vouched for, never by one anyone could have added.
void TestRecipients::vouchedRecipient()
{
    // A home of its own for each row, because the imported owner trust would change how keys are
    // judged in the other tests.
    QFETCH(bool, aliceTrusted);
    QFETCH(QString, status);
    TestHome fresh;
    QVERIFY(fresh.isValid());
    {
        CryptContext configure(fresh.appDir());
    }
    QVERIFY(fresh.importKeys({TestKeys::aliceFile, TestKeys::bankerFile}));
    // The key is to be a stranger's, so its secret half goes and only the public key stays. In
    // batch mode gpg wants the fingerprint for this, not a name.
    QCOMPARE(fresh.gpg({QStringLiteral("--batch"), QStringLiteral("--yes"), QStringLiteral("--delete-secret-keys"),
                        TestKeys::bankerFingerprint}),
             0);
    // Alice's certification of the user id counts only once Alice herself is trusted. The trust is
    // imported before the window is opened, so the key list is built with it.
    if (aliceTrusted)
        QCOMPARE(fresh.gpg({QStringLiteral("--import-ownertrust")}, TestKeys::aliceFingerprint.toLatin1() + ":6:\n"),
                 0);
    TestWindow w(fresh.appDir());
    // With the box off the sentence ends after the recipient's name, without "and you".
    w.window.findChild<QCheckBox *>(QStringLiteral("encryptToSelf"))->setChecked(false);
    w.tick(fresh, {TestKeys::banker});
    w.edit->setPlainText(text);
    w.trigger("encryptAct");
    QTRY_VERIFY(w.idle() && w.edit->toPlainText() != text);
    QCOMPARE(w.window.statusBar()->currentMessage(), status);
}

// Makes the application object and runs the slots. The class is declared in a .cpp file, so its
// moc output has to be included at the end.
QTEST_MAIN(TestRecipients)
#include "tst_recipients.moc"
