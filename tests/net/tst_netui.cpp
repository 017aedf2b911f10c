/*
 * Drives the application's main window through key lookup, import, refresh, publishing and key
 * server settings, and checks the outcome in the widgets, in the keyring through gpg, and in what
 * the local servers recorded. One source keyring is made once, while servers and dialog answerer
 * are new for each test. A test prepares its own keyring first, then opens a TestWindow on it and
 * finds actions and widgets by object name. Answers to modal dialogs are queued before the step
 * that opens them, because that step may not return until the dialog is closed.
 */
#include "dialoganswerer.h"
#include "keylist.h"
#include "localservers.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// A window on a keyring whose dirmngr asks the suite's servers.
struct NetWindow
{
    NetWindow() : ready(home.isValid() && LocalServers::configure(home.homeDir())) {}
    // The same with the public key of fingerprint from source in the keyring.
    NetWindow(const TestHome &source, const QString &fingerprint) : NetWindow()
    {
        QByteArray key;
        // The delegated constructor has already set ready, and && stops at the first failure. It
        // also orders the two gpg calls, so key is filled by the export before the import reads
        // it.
        ready = ready && source.gpg({QStringLiteral("--export"), fingerprint}, QByteArray(), &key) == 0 &&
                home.gpg({QStringLiteral("--import")}, key) == 0;
    }
    // Has to stay declared before ready: members are initialized in declaration order, and the
    // initializer of ready uses home.
    TestHome home;
    bool ready;
};

// Answers a message box: its text goes to text, then button is pressed (none: the box is accepted).
DialogAnswerer::Handler readBox(QString &text, QMessageBox::StandardButton button = QMessageBox::NoButton)
{
    // text is captured by reference, so the caller's string must still exist when the box opens.
    // The tests read it only after pending() has dropped to 0.
    return [&text, button](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        text = box->text();
        if (button == QMessageBox::NoButton)
            box->accept();
        else
            box->button(button)->click();
    };
}

QDialog *lookUpDialog(TestWindow &w)
{
    // Null when the window has no such descendant, so callers check before relying on it.
    return w.window.findChild<QDialog *>(QStringLiteral("lookUpKeyDialog"));
}

// Searches in the open lookup dialog and waits for the answer.
void search(TestWindow &w, const QString &query)
{
    QDialog *dialog = lookUpDialog(w);
    // A closed dialog can still exist as a child of the window, so being found is not enough. The
    // dialog must already be open, which is why lookUp triggers the menu action first.
    QVERIFY(dialog && dialog->isVisible());
    dialog->findChild<QLineEdit *>(QStringLiteral("lookUpQuery"))->setText(query);
    dialog->findChild<QPushButton *>(QStringLiteral("lookUpSearch"))->click();
    QVERIFY(waitForIdle(&w.window));
}

// Opens the lookup dialog from the menu and searches in it.
void lookUp(TestWindow &w, const QString &query)
{
    w.trigger("lookUpKeyAct");
    search(w, query);
}

// Ticks the rows of the lookup's results whose fingerprint column holds one of fprs, then imports.
void importRows(TestWindow &w, const QStringList &fprs)
{
    QDialog *dialog = lookUpDialog(w);
    auto *results = dialog->findChild<QTreeWidget *>(QStringLiteral("lookUpResults"));
    for (int i = 0; i < results->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = results->topLevelItem(i);
        // The column may group the fingerprint with spaces, while fprs holds it without: "ABCD
        // 1234" is compared as "ABCD1234". text() returns a copy, so the row itself stays as it
        // is.
        if (fprs.contains(item->text(1).remove(QLatin1Char(' '))))
            item->setCheckState(0, Qt::Checked);
    }
    dialog->findChild<QPushButton *>(QStringLiteral("lookUpImport"))->click();
    // Waiting here lets callers list the keyring right after this returns.
    QVERIFY(waitForIdle(&w.window));
}

// Asks gpg instead of the window, so an import is checked independently of what the list shows. An
// empty keyring gives an empty list.
QStringList listedFingerprints(const TestHome &home)
{
    QByteArray out;
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("-k")}, QByteArray(), &out);
    QStringList fprs;
    bool want = false;
    // Subkeys have fpr records too. Only the first one after a pub record is taken: pub, fpr, sub,
    // fpr yields one entry, the primary key's.
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("pub:"))
            want = true;
        else if (want && line.startsWith("fpr:")) {
            // The fingerprint is field 10, index 9 after the split: "fpr:::::::::ABCD:" gives
            // "ABCD".
            fprs.append(QString::fromLatin1(line.split(':').value(9)));
            want = false;
        }
    }
    return fprs;
}

} // namespace

class TestNetUi : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls these three by name: initTestCase once before the tests, init and cleanup
    // around each one.
    void initTestCase();
    void init();
    void cleanup();

    void menuEntries();
    void lookUpPreviewImportDetails();
    void unknownSigner();
    void refreshSummary();
    void publish();
    void keyServerDialog();
    void failureNamesServer();
    void offerFromSearchField();
    void dirmngrEndsWithWindow();

private:
    // Shared by all tests, so none may change its keys; refreshSummary edits a copy in a keyring
    // of its own.
    std::unique_ptr<TestHome> source;
    std::unique_ptr<LocalServers> servers;
    std::unique_ptr<DialogAnswerer> answerer;
    // Full fingerprints without spaces, in the form listedFingerprints returns.
    QString alice, bob;
};

void TestNetUi::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    // The tests close their windows one after another, and by default Qt quits the application
    // with the last one.
    QApplication::setQuitOnLastWindowClosed(false);
    // A skip in initTestCase skips every test of the class.
    if (!LocalServers::skipReason().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no private network namespace: ") + LocalServers::skipReason()));
    source = std::make_unique<TestHome>();
    QVERIFY(source->isValid());
    alice = makeTestKey(*source, QStringLiteral("Alice <alice@example.org>"));
    bob = makeTestKey(*source, QStringLiteral("Bob <bob@example.org>"), QStringLiteral("1y"));
    QVERIFY(!alice.isEmpty() && !bob.isEmpty());
}

void TestNetUi::init()
{
    servers = std::make_unique<LocalServers>();
    QVERIFY(servers->start());
    QByteArray key;
    source->gpg({QStringLiteral("--export"), alice}, QByteArray(), &key);
    // Alice is published only in the web key directory and Bob only on the key server, so a result
    // shows which route was asked.
    servers->putWkdKey(QStringLiteral("alice@example.org"), key);
    QVERIFY(servers->putHkpKey(*source, bob));
    answerer = std::make_unique<DialogAnswerer>();
}

void TestNetUi::cleanup()
{
    // QVERIFY2 returns on failure, so the answerer is finished and the servers are stopped before
    // the verdict.
    const QString unexpected = DialogAnswerer::finish(answerer);
    servers.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestNetUi::menuEntries()
{
    NetWindow net;
    QVERIFY(net.ready);
    TestWindow w(net.home.appDir());
    QAction *online = w.action("networkMenu");
    QVERIFY(online && online->menu());
    QStringList names;
    for (QAction *entry : online->menu()->actions())
        names << entry->objectName();
    // The order counts, and a separator would add an empty name. The extra parentheses keep the
    // commas in the braces from splitting the macro's arguments.
    QCOMPARE(names, (QStringList{QStringLiteral("lookUpKeyAct"), QStringLiteral("refreshKeysAct"),
                                 QStringLiteral("publishKeyAct"), QStringLiteral("keyServerAct")}));
    // Nothing is asked of any server unless the user asks: a window's start asks nothing.
    QVERIFY(servers->requests().isEmpty());
}

void TestNetUi::lookUpPreviewImportDetails()
{
    NetWindow net;
    QVERIFY(net.ready);
    TestWindow w(net.home.appDir());
    lookUp(w, QStringLiteral("alice@example.org"));
    auto *results = lookUpDialog(w)->findChild<QTreeWidget *>(QStringLiteral("lookUpResults"));
    QCOMPARE(results->topLevelItemCount(), 1);
    QTreeWidgetItem *row = results->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("Alice <alice@example.org>"));
    QCOMPARE(row->text(1).remove(QLatin1Char(' ')), alice);
    QCOMPARE(row->text(4), QStringLiteral("ed25519"));
    QCOMPARE(row->text(6), QStringLiteral("web key directory of example.org"));
    // Shown, not imported.
    QCOMPARE(w.list->count(), 0);

    importRows(w, {alice});
    QCOMPARE(listedFingerprints(net.home), QStringList{alice});
    QTRY_COMPARE(w.list->count(), 1);
    QTRY_VERIFY(w.window.findChild<QDialog *>(QStringLiteral("importResult")));
    // Uncertified like any other key.
    QVERIFY(w.list->item(0)->data(KeyList::UncertifiedRole).toBool());

    w.list->setCurrentRow(0);
    w.trigger("keyDetailsAct");
    QDialog *details = nullptr;
    // The assignment is part of the polled expression: each retry searches again, and details
    // holds the dialog once it appears.
    QTRY_VERIFY((details = w.window.findChild<QDialog *>(QStringLiteral("keyDetailsDialog"))));
    QCOMPARE(details->findChild<QLabel *>(QStringLiteral("keyOrigin"))->text(),
             QStringLiteral("the web key directory of example.org"));
    auto *qr = details->findChild<QLabel *>(QStringLiteral("fingerprintQr"));
    QVERIFY(qr);
    const QString png = net.home.appDir() + QStringLiteral("/qr.png");
    QVERIFY(qr->pixmap().save(png));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    // Without the tool the whole test is reported as skipped, so this part stays last, after the
    // checks that do not need it.
    if (!zbar.waitForStarted())
        QSKIP("zbarimg (zbar-tools) is not installed");
    QVERIFY(zbar.waitForFinished(20000));
    QCOMPARE(QString::fromLatin1(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("OPENPGP4FPR:") + alice);
}

void TestNetUi::unknownSigner()
{
    NetWindow net;
    QVERIFY(net.ready);
    QByteArray signedText;
    QCOMPARE(source->gpg({QStringLiteral("--local-user"), bob, QStringLiteral("--clearsign")}, "Meet at noon.\n",
                         &signedText),
             0);
    TestWindow w(net.home.appDir());
    w.edit->setPlainText(QString::fromUtf8(signedText));
    w.trigger("verifyAct");
    auto *status = w.window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    // The kind property identifies the state without depending on the displayed wording.
    QCOMPARE(status->property("kind").toString(), QStringLiteral("missing-key"));
    auto *button = status->findChild<QPushButton *>(QStringLiteral("lookUpSignerButton"));
    QVERIFY(button && button->isVisible());

    button->click();
    QVERIFY(waitForIdle(&w.window));
    QDialog *dialog = lookUpDialog(w);
    QVERIFY(dialog && dialog->isVisible());
    // The search uses the signer's full fingerprint, not an address, and only the key server has
    // Bob's key.
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lookUpQuery"))->text(), bob);
    QVERIFY(listedFingerprints(net.home).isEmpty());
    importRows(w, {bob});
    QCOMPARE(listedFingerprints(net.home), QStringList{bob});
    // Verified again: a correct signature from a key nobody certified.
    QTRY_COMPARE(status->property("kind").toString(), QStringLiteral("unverified"));
    QVERIFY(waitForIdle(&w.window));
    QVERIFY(!button->isVisible());
}

void TestNetUi::refreshSummary()
{
    NetWindow net(*source, bob);
    QVERIFY(net.ready);
    TestWindow w(net.home.appDir());
    QCOMPARE(w.list->count(), 1);
    // The source's copy gains a later date; the key server gets it.
    TestHome changed;
    QVERIFY(changed.isValid());
    QByteArray secret;
    // A new expiry date needs a new self-signature, so the secret key has to be copied, not just
    // the public one.
    source->gpg({QStringLiteral("--export-secret-keys"), bob}, QByteArray(), &secret);
    QCOMPARE(changed.gpg({QStringLiteral("--import")}, secret), 0);
    QCOMPARE(changed.gpg({QStringLiteral("--quick-set-expire"), bob, QStringLiteral("2040-01-01")}), 0);
    // init has already put the older copy there, so this must come before the refresh is
    // triggered.
    QVERIFY(servers->putHkpKey(changed, bob));

    QString summary;
    answerer->enqueue(readBox(summary));
    w.trigger("refreshKeysAct");
    QTRY_COMPARE(answerer->pending(), 0);
    QVERIFY2(summary.contains(QStringLiteral("Bob <bob@example.org>")), qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("new expiry date 2040-01-01")), qPrintable(summary));
}

void TestNetUi::publish()
{
    NetWindow net;
    QVERIFY(net.ready);
    const QString own = makeTestKey(net.home, QStringLiteral("Olga <olga@example.org>"));
    QVERIFY(!own.isEmpty());
    TestWindow w(net.home.appDir());
    // Olga's key is the only one in this keyring, so row 0 is hers.
    w.list->setCurrentRow(0);
    QString question;
    // No first: nothing is sent.
    answerer->enqueue(readBox(question, QMessageBox::No));
    w.trigger("publishKeyAct");
    QTRY_COMPARE(answerer->pending(), 0);
    QVERIFY2(question.contains(LocalServers::keyServerUrl()), qPrintable(question));
    QVERIFY(question.contains(QStringLiteral("keys.openpgp.org mails each address a link to confirm it")));
    QVERIFY(servers->received().isEmpty());

    answerer->enqueue(DialogAnswerer::press(QMessageBox::Yes));
    w.trigger("publishKeyAct");
    QTRY_COMPARE(answerer->pending(), 0);
    QVERIFY(waitForIdle(&w.window));
    const QList<QByteArray> received = servers->received();
    QCOMPARE(received.size(), 1);
    QByteArray packets;
    // gpg names the packets it finds, such as "public key packet" or "secret key packet", so the
    // word "secret" would reveal private material in the upload.
    net.home.gpg({QStringLiteral("--list-packets")}, received.first(), &packets);
    QVERIFY(packets.contains("public key packet"));
    QVERIFY(!packets.contains("secret"));
}

void TestNetUi::keyServerDialog()
{
    NetWindow net;
    QVERIFY(net.ready);
    TestWindow w(net.home.appDir());
    QString shown;
    answerer->enqueue([&shown](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("keyServerDialog"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("keyServer"));
        shown = edit->text();
        edit->setText(QStringLiteral("hkps://keys.example.net"));
        // The click is queued, so this handler returns before the dialog closes. With the button
        // as context, the timer is dropped if the button is destroyed first.
        QTimer::singleShot(0, dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                           &QAbstractButton::click);
    });
    w.trigger("keyServerAct");
    QTRY_COMPARE(answerer->pending(), 0);
    QCOMPARE(shown, LocalServers::keyServerUrl());
    // The whole file is compared, so a leftover second keyserver line or a lost standard-resolver
    // line fails. It is polled because saving may follow the click.
    QTRY_COMPARE(TestHome::readFile(net.home.homeDir() + QStringLiteral("/dirmngr.conf")),
                 QByteArray("standard-resolver\nkeyserver hkps://keys.example.net\n"));
}

void TestNetUi::failureNamesServer()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(LocalServers::configure(home.homeDir(), QStringLiteral("hkp://down.example.org:11372")));
    TestWindow w(home.appDir());
    w.trigger("lookUpKeyAct");
    QString text;
    // Queued between opening the dialog and searching, because the error box appears while search
    // is still waiting.
    answerer->enqueue(readBox(text));
    search(w, QStringLiteral("nobody@example.org"));
    QTRY_COMPARE(answerer->pending(), 0);
    // Only the beginning is fixed; the reason after the colon can vary.
    QVERIFY2(text.startsWith(QStringLiteral("The key server hkp://down.example.org:11372 could not be asked: ")),
             qPrintable(text));
    QCOMPARE(w.list->count(), 0);
}

void TestNetUi::offerFromSearchField()
{
    NetWindow net(*source, bob);
    QVERIFY(net.ready);
    TestWindow w(net.home.appDir());
    auto *filter = w.window.findChild<QLineEdit *>(QStringLiteral("keyFilter"));
    auto *offer = w.window.findChild<QPushButton *>(QStringLiteral("lookUpOfferButton"));
    QVERIFY(filter && offer);
    // A key of the keyring matches, or no address is typed: nothing is offered.
    for (const QString &typed : {QStringLiteral("bob@example.org"), QStringLiteral("alice"), QString()}) {
        filter->setText(typed);
        // A hidden button cannot be polled for, since QTRY would pass at once on the old state.
        // Pending events are run first so a wrong offer would have appeared.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY2(!offer->isVisible(), qPrintable(typed));
    }
    filter->setText(QStringLiteral("alice@example.org"));
    QTRY_VERIFY(offer->isVisible());
    QVERIFY(servers->requests().isEmpty());
    offer->click();
    QVERIFY(waitForIdle(&w.window));
    QDialog *dialog = lookUpDialog(w);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->findChild<QTreeWidget *>(QStringLiteral("lookUpResults"))->topLevelItemCount(), 1);
}

namespace {

// Processes whose command line names dirmngr and this keyring.
int dirmngrsOf(const QString &homeDir)
{
    int count = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        // Directories that are not processes, such as /proc/sys, have no cmdline, and a process
        // may end after the listing; both are passed over.
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QByteArray args = cmdline.readAll();
        // Arguments are separated by NUL bytes, which contains() handles. Requiring the directory
        // as well keeps a dirmngr of another keyring out of the count.
        if (args.contains("dirmngr") && args.contains(QFile::encodeName(homeDir)))
            ++count;
    }
    return count;
}

} // namespace

void TestNetUi::dirmngrEndsWithWindow()
{
    NetWindow net;
    QVERIFY(net.ready);
    {
        TestWindow w(net.home.appDir());
        lookUp(w, QStringLiteral("alice@example.org"));
        // Without a running dirmngr here, the zero at the end would prove nothing.
        QVERIFY(dirmngrsOf(net.home.homeDir()) > 0);
        lookUpDialog(w)->close();
    }
    // The window was destroyed with the inner scope while net still exists. The process may take a
    // moment to exit, so the count is repeated until it reaches 0.
    QTRY_COMPARE(dirmngrsOf(net.home.homeDir()), 0);
}

VELMORA_NETWORK_TEST_MAIN(TestNetUi)

#include "tst_netui.moc"
