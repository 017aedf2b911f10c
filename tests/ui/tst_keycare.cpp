/*
 * Drives velmora's window through the commands that look after a user's own key, and checks the
 * outcome with gpg instead of trusting what the window says. A test fills a TestHome with keys,
 * opens a TestWindow on it, queues the dialog handlers in a DialogAnswerer, triggers the action
 * and then reads the key back with described(), colons() or signsWith(). Handlers are used up in
 * the order queued, so they must be in place before the trigger. The last test searches the
 * process's own memory for text of a saved secret key.
 */
#include "adduseriddialog.h"
#include "dialoganswerer.h"
#include "generatekeydialog.h"
#include "keylist.h"
#include "operationrunner.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The full user id serves both as gpg's search text and as the row text in the key list. Its name
// holds a non-ASCII letter, so the prompts, the listing and the status bar are also checked for
// correct UTF-8 handling.
const QString anne = QStringLiteral("Anne Schröder <anne@example.org>");
const QByteArray annePass = "anne-pass";
// Object names in the order of the menu entries: menuPlace compares the whole sequence, so a new
// or moved command must be entered here in the same place. The tests for disabled commands loop
// over it too.
const char *const careActions[] = {"changeExpiryAct", "changePasswordAct", "addUserIdAct",
                                   "revokeUserIdAct", "revokeKeyAct",      "saveRevocationAct"};

// A key made by the gpg command; its agent is stopped so that velmora's configuration (no
// passphrase cache) holds from the window's start. Returns its fingerprint. The agent protects
// keys with a small iteration count, so that opening one takes no tenth of a second.
QString makeKey(TestHome &home, const QString &userId, const QByteArray &password, const QString &expiry)
{
    QFile conf(home.homeDir() + QStringLiteral("/gpg-agent.conf"));
    // The agent's setting has to be on disk before gpg runs, because an agent reads its
    // configuration when it starts. Appending keeps what the file already holds. An empty string
    // returned from here on means failure, which callers check first.
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Append) || conf.write("s2k-count 65536\n") < 0)
        return QString();
    conf.close();
    // gpg takes the password from the first line of standard input, hence the newline added to it.
    // An empty password gives an empty line and so a key without protection, as for Cora in
    // expiryWarning.
    if (home.gpg({QStringLiteral("--passphrase-fd"), QStringLiteral("0"), QStringLiteral("--quick-gen-key"), userId,
                  QStringLiteral("future-default"), QStringLiteral("default"), expiry},
                 password + '\n') != 0)
        return QString();
    home.stopAgent();
    QByteArray out;
    // The leading "=" asks gpg for an exact match of the whole user id, so another key whose user
    // id merely contains this text is not found.
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-keys"), QStringLiteral("=") + userId},
             QByteArray(), &out);
    for (const QByteArray &line : out.split('\n')) {
        // The primary key's fpr record comes before those of its subkeys, so the first one is the
        // wanted fingerprint. It stands in the tenth field, index 9; value() gives an empty array
        // where a field is absent.
        if (line.startsWith("fpr:"))
            return QString::fromLatin1(line.split(':').value(9));
    }
    return QString();
}

QString makeAnne(TestHome &home, const QString &expiry = QStringLiteral("1y"))
{
    return makeKey(home, anne, annePass, expiry);
}

// Returns gpg's machine-readable listing as records split into fields. The fixed list mode puts
// the first user id in a uid record of its own and gives times as seconds since 1970, which
// described() relies on. If gpg prints nothing, the result is one record with a single empty
// field, so callers read fields with value() and not by index.
QList<QByteArrayList> colons(const TestHome &home, const QString &key, const QString &what = QStringLiteral("-k"))
{
    QByteArray out;
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("--fixed-list-mode"), what, key}, QByteArray(), &out);
    QList<QByteArrayList> lines;
    for (const QByteArray &line : out.split('\n'))
        lines << line.split(':');
    return lines;
}

// "pub u 2029-12-21", "sub u 2029-12-21", "uid u Name <mail>" ...
QStringList described(const TestHome &home, const QString &key)
{
    QStringList lines;
    for (const QByteArrayList &f : colons(home, key)) {
        const QByteArray type = f.value(0);
        if (type == "pub" || type == "sub") {
            // The expiry field is empty for a key without an end date; toLongLong() turns that
            // into 0, which is shown as "never". Other values are turned into a UTC date, so that
            // the text does not depend on the local time zone.
            const qint64 expires = f.value(6).toLongLong();
            lines << QString::fromLatin1(type + ' ' + f.value(1) + ' ') +
                         (expires ? QDateTime::fromSecsSinceEpoch(expires, Qt::UTC).date().toString(Qt::ISODate)
                                  : QStringLiteral("never"));
        } else if (type == "uid") {
            lines << QString::fromLatin1("uid " + f.value(1) + ' ') + QString::fromUtf8(f.value(9));
        }
    }
    return lines;
}

// Tells whether the password opens the key, by letting gpg sign a data file with it and looking at
// the exit status. The "!" after the fingerprint makes gpg use exactly this key and not choose a
// subkey.
bool signsWith(const TestHome &home, const QString &key, const QByteArray &password)
{
    return home.gpg({QStringLiteral("--passphrase-fd"), QStringLiteral("0"), QStringLiteral("--local-user"),
                     key + QLatin1Char('!'), QStringLiteral("--output"), home.homeDir() + QStringLiteral("/s.gpg"),
                     QStringLiteral("--sign"), TestHome::dataFile(TestKeys::carolFile)},
                    password + '\n') == 0;
}

// The prompt for a key's password: checks that it names what it asks for, then answers.
DialogAnswerer::Handler prompt(const QByteArray &answer, const QString &mustSay = QString())
{
    // The handler owns copies of both texts, as it runs long after prompt() has returned. With the
    // default empty mustSay the label check passes for whatever the label says, since an empty
    // string is contained in every string.
    return [answer, mustSay](QWidget *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY2(input, dialog->metaObject()->className());
        QVERIFY2(input->labelText().contains(mustSay), qPrintable(input->labelText()));
        input->setTextValue(QString::fromUtf8(answer));
        input->accept();
    };
}

// Makes a handler that checks the dialog's object name, lets fill enter the values and then
// presses OK. The name is captured as a bare pointer, so it must outlive the handler; a string
// literal does.
DialogAnswerer::Handler okButton(const char *objectName, const std::function<void(QWidget *)> &fill)
{
    return [objectName, fill](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QLatin1String(objectName));
        fill(dialog);
        // A failed QVERIFY inside fill leaves fill alone, not this handler. Without this check OK
        // would be pressed on a half-filled dialog and a second, misleading failure could follow.
        if (QTest::currentTestFailed())
            return;
        // Clicked after the handler returns: the click may open a box for the next handler.
        QTimer::singleShot(0, dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                           &QAbstractButton::click);
    };
}

// Triggers the action, waits for its run to end, and checks that every dialog came as queued.
void triggerAnswered(TestWindow &w, const char *action, const DialogAnswerer &answerer)
{
    w.trigger(action);
    // The command's run may go on after the trigger has returned. Waiting for it also lets late
    // dialogs, such as a password prompt, reach their handlers before the queue is counted.
    QVERIFY(waitForIdle(&w.window));
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    // A handler left over means that a dialog which should have come did not, for instance a
    // password that was not asked for.
    QCOMPARE(answerer.pending(), 0);
}

// Backs up Anne's secret key to file, answering the note, the file dialog, the question and her
// password.
void backUpAnnesKey(TestWindow &w, DialogAnswerer &answerer, const QString &file)
{
    // The order of these four follows the order in which the dialogs open, the password prompt
    // being last. The caller selects Anne's row first.
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    answerer.enqueue(DialogAnswerer::chooseFile(file));
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Yes));
    answerer.enqueue(prompt(annePass));
    triggerAnswered(w, "backUpKeyAct", answerer);
}

// Gives the first row with exactly this text, or -1 if there is none. QListWidget::item(-1) is a
// null pointer, so a missing row shows up as null at the caller.
int rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return row;
    }
    return -1;
}

} // namespace

// Holds no state between tests: each one builds its own home and window as locals, so the tests
// can run alone or in another order. A slot ending in _data supplies the rows for the slot of the
// same name, which runs once per row.
class TestKeyCare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void menuPlace();
    void commandsDisabled_data();
    void commandsDisabled();
    void expiryWarning();
    void changeExpiry_data();
    void changeExpiry();
    void changePassword_data();
    void changePassword();
    void keptPasswordDoesNotAnswer();
    void addAndRevokeUserId();
    void userIdChecks_data();
    void userIdChecks();
    void revokeKey_data();
    void revokeKey();
    void revocationCertificate();
    void backUpLeavesNoSecretText();
};

void TestKeyCare::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    // Windows come and go in one process here. By default, closing the last one would ask the
    // application to quit, which would disturb the event loops of later tests.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestKeyCare::cleanup()
{
    // Runs after each test function and each data row. A failed check can leave a test while a
    // modal dialog is still open, and that dialog would block the window of the next test.
    DialogAnswerer::closeAllModals();
}

// Compares the entries of the submenu with careActions, names and order alike. An additional entry
// fails as well, since the two lists would then differ in length.
void TestKeyCare::menuPlace()
{
    TestHome home;
    QVERIFY(home.isValid());
    TestWindow w(home.appDir());
    QAction *entry = w.action("keyCareMenu");
    QVERIFY(entry && entry->menu());
    QCOMPARE(entry->text(), QStringLiteral("&My Key"));
    QStringList names;
    QSet<QChar> keys;
    for (QAction *action : entry->menu()->actions()) {
        names << action->objectName();
        const qsizetype at = action->text().indexOf(QLatin1Char('&'));
        // Requires a mnemonic in every entry and none used twice. Letters are compared in lower
        // case because the keyboard does not tell them apart: "&Key" and "ban&k" would both claim
        // k.
        QVERIFY2(at >= 0 && !keys.contains(action->text().at(at + 1).toLower()), qPrintable(action->text()));
        keys.insert(action->text().at(at + 1).toLower());
    }
    QStringList expected;
    for (const char *name : careActions)
        expected << QLatin1String(name);
    QCOMPARE(names, expected);
}

// One row for each state of the selected key: no secret key, a revoked secret key, and a usable
// one that has a single user id.
void TestKeyCare::commandsDisabled_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("why"); // in the status tip of every command; empty: all but Revoke User ID work

    QTest::newRow("public key only") << TestKeys::carol << QStringLiteral("no secret key");
    QTest::newRow("revoked own key") << TestKeys::bob << QStringLiteral("revoked");
    QTest::newRow("own key") << TestKeys::alice << QString();
}

void TestKeyCare::commandsDisabled()
{
    QFETCH(QString, key);
    QFETCH(QString, why);

    TestHome home;
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::bobFile, TestKeys::carolFile}));
    // The answers to gpg's edit session: revoke the whole key, yes, reason 0, an empty line that
    // ends the description, yes again, then save. Without the last word the revocation would not
    // be written to the keyring.
    QByteArray revoke = "revkey\ny\n0\n\ny\nsave\n";
    QCOMPARE(
        home.gpg({QStringLiteral("--command-fd"), QStringLiteral("0"), QStringLiteral("--edit-key"), TestKeys::bob},
                 revoke),
        0);
    home.stopAgent();
    TestWindow w(home.appDir());
    // Relies on keyIds() giving the keys in the order of the window's rows. The row is found by
    // key id here and not by its text.
    w.list->item(int(home.keyIds().indexOf(key)))->setSelected(true);
    for (const char *name : careActions) {
        QAction *action = w.action(name);
        QVERIFY2(action, name);
        // Revoking the sole user id would leave the key without a name, so this command stays
        // disabled even for a usable key. For the "own key" row that makes five commands enabled
        // and one disabled.
        const bool onlyOneUserId = why.isEmpty() && QByteArray(name) == "revokeUserIdAct";
        QCOMPARE(action->isEnabled(), why.isEmpty() && !onlyOneUserId);
        if (!why.isEmpty())
            QVERIFY2(action->statusTip().contains(why), qPrintable(action->statusTip()));
        if (onlyOneUserId)
            QVERIFY2(action->statusTip().contains(QStringLiteral("only one user id")), qPrintable(action->statusTip()));
    }
}

// Sets up three keys: Anne's pair with 10 days left, Cora's public key with 20 days left, and
// Carol's expired one. The first two get the warning mark, but advice to extend is given for
// Anne's alone, as the user cannot extend a key without its secret part.
void TestKeyCare::expiryWarning()
{
    TestHome home;
    const QString fingerprint = makeAnne(home, QStringLiteral("10d"));
    QVERIFY(!fingerprint.isEmpty());
    // A correspondent's key that expires soon, and one that expired long ago.
    const QString coraFingerprint =
        makeKey(home, QStringLiteral("Cora <cora@example.org>"), QByteArray(), QStringLiteral("20d"));
    QVERIFY(!coraFingerprint.isEmpty());
    QByteArray cora;
    // Cora's key is born with a secret part, like all keys from makeKey(). The public part is
    // exported before both are deleted and is then imported again, which leaves a key as a
    // correspondent's would be.
    home.gpg({QStringLiteral("--armor"), QStringLiteral("--export"), coraFingerprint}, QByteArray(), &cora);
    QCOMPARE(home.gpg({QStringLiteral("--delete-secret-and-public-keys"), coraFingerprint}), 0);
    QCOMPARE(home.gpg({QStringLiteral("--import")}, cora), 0);
    QVERIFY(home.importKeys({TestKeys::carolFile}));

    TestWindow w(home.appDir());
    const QString date = QDate::currentDate().addDays(10).toString(Qt::ISODate);
    // The notice names Anne's key although Cora's is in the list and also expires soon.
    QCOMPARE(w.window.statusBar()->currentMessage(),
             QStringLiteral("Your key Anne Schröder expires on %1. Extend it with Crypt > My Key > Change Expiry...")
                 .arg(date));
    QListWidgetItem *own = w.list->item(rowOf(w.list, anne));
    QListWidgetItem *other = w.list->item(rowOf(w.list, QStringLiteral("Cora <cora@example.org>")));
    QListWidgetItem *carol = w.list->item(int(home.keyIds().indexOf(TestKeys::carol)));
    // rowOf() may give -1 and item() then null, so this check comes before the pointers are used.
    QVERIFY(own && other && carol);
    QVERIFY(own->data(KeyList::expiryWarningRole).toBool());
    QVERIFY(own->toolTip().contains(QStringLiteral("expires soon")));
    QVERIFY(own->toolTip().contains(QStringLiteral("Change Expiry")));
    QVERIFY(other->data(KeyList::expiryWarningRole).toBool());
    QVERIFY(other->toolTip().contains(QStringLiteral("expires soon")));
    QVERIFY(!other->toolTip().contains(QStringLiteral("Change Expiry")));
    QVERIFY(!carol->data(KeyList::expiryWarningRole).toBool());
    // The row's own icon stays what tells a key pair from a public key.
    QVERIFY(!own->icon().isNull());
    QVERIFY(other->icon().isNull());
}

void TestKeyCare::changeExpiry_data()
{
    QTest::addColumn<QString>("expiry"); // of the key made
    QTest::addColumn<bool>("never");
    QTest::addColumn<QString>("cancelAt"); // "dialog", "prompt" or empty

    QTest::newRow("extend") << QStringLiteral("10d") << false << QString();
    QTest::newRow("to never") << QStringLiteral("10d") << true << QString();
    QTest::newRow("cancel at the dialog") << QStringLiteral("10d") << false << QStringLiteral("dialog");
    QTest::newRow("cancel at the prompt") << QStringLiteral("10d") << false << QStringLiteral("prompt");
}

void TestKeyCare::changeExpiry()
{
    QFETCH(QString, expiry);
    QFETCH(bool, never);
    QFETCH(QString, cancelAt);

    TestHome home;
    const QString fingerprint = makeAnne(home, expiry);
    QVERIFY(!fingerprint.isEmpty());
    // The listing before the command is what the cancelled rows are compared with, so that a
    // partial change would show.
    const QStringList before = described(home, fingerprint);
    TestWindow w(home.appDir());
    w.list->item(0)->setSelected(true);
    // Key Details open beside the window show the new date afterwards.
    w.trigger("keyDetailsAct");
    // The details dialog stays open during the command. It is looked up again at the end to see
    // that its date was refreshed.
    QTRY_VERIFY(w.window.findChild<QDialog *>(QStringLiteral("keyDetailsDialog")));

    const QDate target = QDate::currentDate().addYears(2);
    DialogAnswerer answerer;
    if (cancelAt == QLatin1String("dialog")) {
        answerer.enqueue(DialogAnswerer::reject());
    } else {
        // The handler captures by reference and runs while triggerAnswered() waits, when target
        // and never are still in scope. It must not be left queued beyond this function.
        answerer.enqueue(okButton("changeExpiryDialog", [&](QWidget *dialog) {
            auto *date = dialog->findChild<QDateEdit *>(QStringLiteral("expires"));
            auto *neverBox = dialog->findChild<QCheckBox *>(QStringLiteral("neverExpires"));
            QVERIFY(date && neverBox);
            // The key was made with an expiry of 10 days, so the box must start unchecked.
            QVERIFY(!neverBox->isChecked());
            // No day before tomorrow can be chosen.
            date->setDate(QDate::currentDate().addDays(-1));
            QVERIFY(date->date() > QDate::currentDate());
            date->setDate(target);
            neverBox->setChecked(never);
        }));
        // The dialog has been accepted in both cases; in the "prompt" row the password is refused
        // afterwards, and the key must still be unchanged.
        if (cancelAt == QLatin1String("prompt"))
            answerer.enqueue(DialogAnswerer::reject());
        else
            answerer.enqueue(prompt(annePass, QStringLiteral("Anne Schröder")));
    }
    triggerAnswered(w, "changeExpiryAct", answerer);
    if (QTest::currentTestFailed())
        return;

    if (!cancelAt.isEmpty()) {
        QCOMPARE(described(home, fingerprint), before);
        return;
    }
    const QString date = never ? QStringLiteral("never") : target.toString(Qt::ISODate);
    // The primary key and the subkey carry separate expiry dates, and both must move. Had the
    // command changed the primary key alone, the sub line would still show the old date, and
    // encryption to the key would end on that day.
    QCOMPARE(described(home, fingerprint),
             QStringList(
                 {QStringLiteral("pub u ") + date, QStringLiteral("uid u ") + anne, QStringLiteral("sub u ") + date}));
    const QString status = w.window.statusBar()->currentMessage();
    QVERIFY2(status.contains(never ? QStringLiteral("never expires") : QStringLiteral("now expires on ") + date),
             qPrintable(status));
    // The key started with 10 days left and so had the warning; two years or no expiry at all must
    // clear it. The item is fetched afresh from the list.
    QVERIFY(!w.list->item(0)->data(KeyList::expiryWarningRole).toBool());
    auto *expiresOn = w.window.findChild<QDialog *>(QStringLiteral("keyDetailsDialog"))
                          ->findChild<QLabel *>(QStringLiteral("expiresOn"));
    QVERIFY(expiresOn);
    QCOMPARE(expiresOn->text(), date);
}

void TestKeyCare::changePassword_data()
{
    QTest::addColumn<QList<QByteArray>>("steps"); // prompt answers and new passwords in order; "-": cancel
    QTest::addColumn<QByteArray>("result");       // the password the key has afterwards

    using S = QList<QByteArray>;
    // A step is written "kind:value". "wrong:b" means that the prompt must report a wrong password
    // and is then answered with b, so the three tries of the fourth row are current:a, wrong:b and
    // wrong:c, followed by a message box.
    QTest::newRow("changed") << S{"current:anne-pass", "new:new-pass"} << QByteArray("new-pass");
    QTest::newRow("wrong, then right") << S{"current:wrong", "wrong:anne-pass", "new:new-pass"}
                                       << QByteArray("new-pass");
    QTest::newRow("no password") << S{"current:anne-pass", "new:", "confirm"} << QByteArray();
    QTest::newRow("wrong three times") << S{"current:a", "wrong:b", "wrong:c", "box"} << annePass;
    QTest::newRow("cancel at the prompt") << S{"current:-"} << annePass;
    QTest::newRow("cancel at the new password") << S{"current:anne-pass", "new:-"} << annePass;
}

// Turns the row's steps into dialog handlers, runs the command and then tests the password by
// signing, as gpg's key listing does not show it.
void TestKeyCare::changePassword()
{
    QFETCH(QList<QByteArray>, steps);
    QFETCH(QByteArray, result);

    TestHome home;
    const QString fingerprint = makeAnne(home);
    QVERIFY(!fingerprint.isEmpty());
    TestWindow w(home.appDir());
    w.list->item(0)->setSelected(true);

    DialogAnswerer answerer;
    for (const QByteArray &step : std::as_const(steps)) {
        const QByteArray kind = step.left(step.indexOf(':'));
        const QByteArray value = step.mid(step.indexOf(':') + 1);
        // "confirm" and "box" have no colon, so they are matched as whole words before kind and
        // value count.
        if (step == "confirm") {
            answerer.enqueue(DialogAnswerer::press(QMessageBox::Yes));
        } else if (step == "box") {
            answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
        } else if (value == "-") {
            answerer.enqueue(DialogAnswerer::reject());
        } else if (kind == "new") {
            answerer.enqueue(okButton("newPasswordDialog", [value](QWidget *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QString::fromUtf8(value));
                dialog->findChild<QLineEdit *>(QStringLiteral("passwordRepeat"))->setText(QString::fromUtf8(value));
            }));
        } else {
            answerer.enqueue(prompt(value, kind == "wrong" ? QStringLiteral("Wrong password.")
                                                           : QStringLiteral("current password")));
        }
    }
    triggerAnswered(w, "changePasswordAct", answerer);
    if (QTest::currentTestFailed())
        return;
    // Neither the old nor the new password may stay in the window's context, whether the command
    // succeeded or was cancelled.
    QVERIFY(!w.window.context()->hasPassphrase());

    QVERIFY(signsWith(home, fingerprint, result));
    // A key without a password signs whatever is sent to gpg, so the opposite check makes sense
    // only if a password remains.
    if (!result.isEmpty())
        QVERIFY(!signsWith(home, fingerprint, result == annePass ? QByteArray("new-pass") : annePass));
    if (result != annePass)
        QVERIFY(w.window.statusBar()->currentMessage().contains(QStringLiteral("Anne Schröder")));
}

// Whoever sits at a window that decrypted a message must still know the key's password to
// change it: the password kept for decryption does not answer.
void TestKeyCare::keptPasswordDoesNotAnswer()
{
    TestHome home;
    const QString fingerprint = makeAnne(home);
    QVERIFY(!fingerprint.isEmpty());
    const QByteArray message = home.encryptFor({fingerprint}, "kept\n");
    QVERIFY(!message.isEmpty());
    TestWindow w(home.appDir());
    w.edit->setPlainText(QString::fromLatin1(message));
    DialogAnswerer answerer;
    answerer.enqueue(prompt(annePass, QStringLiteral("Anne Schröder")));
    triggerAnswered(w, "decryptAct", answerer);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w.edit->toPlainText(), QStringLiteral("kept\n"));
    // Shows that the premise holds: the password from decrypting is indeed kept. Without this the
    // second half would pass even if nothing had been there to misuse.
    QVERIFY(w.window.context()->hasPassphrase());

    w.list->item(0)->setSelected(true);
    // If the kept password answered, this prompt would not open. The new password dialog would
    // meet this handler instead and fail its check for an input dialog.
    answerer.enqueue(prompt(annePass, QStringLiteral("current password")));
    answerer.enqueue(okButton("newPasswordDialog", [](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("new-pass"));
        dialog->findChild<QLineEdit *>(QStringLiteral("passwordRepeat"))->setText(QStringLiteral("new-pass"));
    }));
    triggerAnswered(w, "changePasswordAct", answerer);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(signsWith(home, fingerprint, "new-pass"));
}

void TestKeyCare::userIdChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("fit");
    const QString mail = QStringLiteral("anne@example.org");
    QTest::newRow("plain") << QStringLiteral("Anne Schröder") << mail << true;
    QTest::newRow("NUL") << QStringLiteral("Nul") + QChar(0) + QStringLiteral("Byte") << mail << false;
    QTest::newRow("control character") << QStringLiteral("Anne\aS.") << mail << false;
    QTest::newRow("line break") << QStringLiteral("Anne\nBank") << mail << false;
    // U+2028 breaks a line without being an ASCII control character, so a check for "\\n" and its
    // like alone would let it through. The two rows below cover characters that change how text
    // looks without being seen themselves.
    QTest::newRow("line separator") << QStringLiteral("Anne\u2028Bank") << mail << false;
    QTest::newRow("direction override") << QStringLiteral("Anne \u202eS.") << mail << false;
    QTest::newRow("zero-width space in the address")
        << QStringLiteral("Anne") << QStringLiteral("an\u200bne@x.org") << false;
}

// Add User ID takes what a new key pair takes, no more.
void TestKeyCare::userIdChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(bool, fit);
    const QString problem = AddUserIdDialog::problem(name, email);
    QCOMPARE(problem.isEmpty(), fit);
    // Both dialogs must give the same message, not merely the same verdict, so a rule added to one
    // and missing in the other shows up for these rows.
    QCOMPARE(problem, GenerateKeyDialog::userIdProblem(name.trimmed(), email.trimmed()));
}

void TestKeyCare::addAndRevokeUserId()
{
    TestHome home;
    const QString fingerprint = makeAnne(home);
    QVERIFY(!fingerprint.isEmpty());
    TestWindow w(home.appDir());
    w.list->item(0)->setSelected(true);

    DialogAnswerer answerer;
    // The same checks as for a new key pair: the box, then the dialog again, cancelled.
    answerer.enqueue(okButton("addUserIdDialog", [](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("email"))->setText(QStringLiteral("anne@"));
    }));
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    answerer.enqueue(DialogAnswerer::reject());
    // Triggered without waiting for a run, because the command ends in its dialogs: the bad
    // address is refused, the dialog comes again and is cancelled. The key keeps its three lines
    // pub, uid and sub.
    w.trigger("addUserIdAct");
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(described(home, fingerprint).size(), 3);

    answerer.enqueue(okButton("addUserIdDialog", [](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Anne S."));
        dialog->findChild<QLineEdit *>(QStringLiteral("email"))->setText(QStringLiteral("anne@work.example"));
    }));
    answerer.enqueue(prompt(annePass, QStringLiteral("Anne Schröder")));
    triggerAnswered(w, "addUserIdAct", answerer);
    if (QTest::currentTestFailed())
        return;
    QStringList uids = described(home, fingerprint).filter(QStringLiteral("uid "));
    // The order counts as well: the old user id must stay first, with the added one after it.
    QCOMPARE(uids, QStringList({QStringLiteral("uid u ") + anne, QStringLiteral("uid u Anne S. <anne@work.example>")}));
    // The key keeps its name in the list.
    QCOMPARE(w.list->item(0)->text(), anne);

    // Revoke: choose the id, then a question; cancelling the question changes nothing.
    w.list->item(0)->setSelected(true);
    QVERIFY(w.action("revokeUserIdAct")->isEnabled());
    // Used for both attempts. Both user ids must be on offer, and the added one is chosen by its
    // text, so the test does not depend on their order in the box.
    const auto choose = [](QWidget *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        QCOMPARE(input->objectName(), QStringLiteral("revokeUserIdDialog"));
        QCOMPARE(input->comboBoxItems().size(), 2);
        input->setTextValue(QStringLiteral("Anne S. <anne@work.example>"));
        input->accept();
    };
    answerer.enqueue(choose);
    answerer.enqueue(DialogAnswerer::press(QMessageBox::No));
    w.trigger("revokeUserIdAct");
    QVERIFY(waitForIdle(&w.window));
    QCOMPARE(answerer.pending(), 0);
    // uids was read after the id was added, so both entries must still be valid here and not
    // marked "r".
    QCOMPARE(described(home, fingerprint).filter(QStringLiteral("uid ")), uids);

    // The password typed to add the user id is not kept: the key's password is asked again.
    QVERIFY(!w.window.context()->hasPassphrase());
    answerer.enqueue(choose);
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Yes));
    answerer.enqueue(prompt(annePass, QStringLiteral("Anne Schröder")));
    triggerAnswered(w, "revokeUserIdAct", answerer);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(described(home, fingerprint).filter(QStringLiteral("uid ")),
             QStringList({QStringLiteral("uid u ") + anne, QStringLiteral("uid r Anne S. <anne@work.example>")}));
    QVERIFY(w.window.statusBar()->currentMessage().contains(QStringLiteral("revoked")));
    // One id left: nothing more to revoke.
    w.list->item(0)->setSelected(true);
    // The revoked user id still appears in gpg's listing but no longer counts as one that can be
    // revoked.
    QVERIFY(!w.action("revokeUserIdAct")->isEnabled());
}

void TestKeyCare::revokeKey_data()
{
    QTest::addColumn<QString>("cancelAt"); // "question", "dialog", "prompt" or empty

    QTest::newRow("revoked") << QString();
    QTest::newRow("cancel at the question") << QStringLiteral("question");
    QTest::newRow("cancel at the dialog") << QStringLiteral("dialog");
    QTest::newRow("cancel at the prompt") << QStringLiteral("prompt");
    QTest::newRow("description too long, then cancel") << QStringLiteral("too long");
}

void TestKeyCare::revokeKey()
{
    QFETCH(QString, cancelAt);

    TestHome home;
    const QString fingerprint = makeAnne(home);
    QVERIFY(!fingerprint.isEmpty());
    const QStringList before = described(home, fingerprint);
    TestWindow w(home.appDir());
    w.list->item(0)->setSelected(true);

    DialogAnswerer answerer;
    // The question comes first in every row. Answering No ends the command, and no further handler
    // is queued for that row.
    answerer.enqueue([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        QVERIFY(box->text().contains(QStringLiteral("cannot be undone")));
        box->button(cancelAt == QLatin1String("question") ? QMessageBox::No : QMessageBox::Yes)->click();
    });
    if (cancelAt == QLatin1String("dialog")) {
        answerer.enqueue(DialogAnswerer::reject());
    } else if (cancelAt == QLatin1String("too long")) {
        // Refused in the dialog, which stays open, before the engine could blame the password.
        answerer.enqueue(okButton("revokeKeyDialog", [](QWidget *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("reason"))->setCurrentIndex(0);
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("description"))
                ->setPlainText(QString(20000, QLatin1Char('x')));
        }));
        answerer.enqueue([](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            QVERIFY2(box->text().contains(QStringLiteral("takes at most 9900")), qPrintable(box->text()));
            box->button(QMessageBox::Ok)->click();
        });
        answerer.enqueue([](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("revokeKeyDialog"));
            // reject() makes a handler; calling it at once lets this one check the dialog's name
            // first and then cancel in the usual way.
            DialogAnswerer::reject()(dialog);
        });
    } else if (cancelAt != QLatin1String("question")) {
        answerer.enqueue(okButton("revokeKeyDialog", [](QWidget *dialog) {
            auto *reason = dialog->findChild<QComboBox *>(QStringLiteral("reason"));
            QCOMPARE(reason->count(), 3);
            reason->setCurrentIndex(1); // superseded
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("description"))
                ->setPlainText(QStringLiteral("My new key is 0x1234."));
        }));
        answerer.enqueue(cancelAt.isEmpty() ? prompt(annePass) : DialogAnswerer::reject());
    }
    triggerAnswered(w, "revokeKeyAct", answerer);
    if (QTest::currentTestFailed())
        return;
    if (!cancelAt.isEmpty()) {
        QCOMPARE(described(home, fingerprint), before);
        return;
    }
    QVERIFY(described(home, fingerprint).value(0).startsWith(QStringLiteral("pub r")));
    QByteArrayList rev;
    for (const QByteArrayList &f : colons(home, fingerprint, QStringLiteral("--list-sigs"))) {
        // A rev record holds the signature class in field 11, index 10, and class 20 is the
        // revocation of a whole key. With reason 1 the field reads "20x,01", whose part after the
        // comma is the "01" expected below. If no record fits, rev stays empty and the comparison
        // fails.
        if (f.value(0) == "rev" && f.value(10).startsWith("20"))
            rev = f;
    }
    QCOMPARE(rev.value(10).split(',').value(1), QByteArray("01"));
    QCOMPARE(rev.value(20), QByteArray("My new key is 0x1234."));
    QVERIFY(w.window.statusBar()->currentMessage().contains(QStringLiteral("Export Public Key")));
    // Nothing more to change on a revoked key.
    w.list->item(0)->setSelected(true);
    for (const char *name : careActions)
        QVERIFY2(!w.action(name)->isEnabled(), name);
}

// Saves Anne's certificate and her backup, then tries both in a second home: the backup alone must
// leave the key usable, and the certificate must revoke it. Bob's key stands for one without a
// certificate in this home.
void TestKeyCare::revocationCertificate()
{
    TestHome home;
    const QString fingerprint = makeAnne(home);
    QVERIFY(!fingerprint.isEmpty());
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    TestWindow w(home.appDir());
    const QString certFile = home.appDir() + QStringLiteral("/anne-revocation.asc");
    const QString backupFile = home.appDir() + QStringLiteral("/anne-secret.asc");

    w.list->item(rowOf(w.list, anne))->setSelected(true);
    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    answerer.enqueue(DialogAnswerer::chooseFile(certFile));
    w.trigger("saveRevocationAct");
    QCOMPARE(answerer.pending(), 0);
    // On Unix, Qt reports the owner's rights and also those of the current user, so both pairs
    // appear for a file with mode 0600. A right for the group or for others would make the
    // comparison fail.
    QCOMPARE(QFile::permissions(certFile),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // gpg keeps the certificate with a colon before this header, so that it is not imported by
    // accident. The saved file must start without the colon to be of use, while the backup below
    // must still have it.
    QVERIFY(TestHome::readFile(certFile).startsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----"));

    // The backup holds the certificate as the keyring keeps it: restoring it revokes nothing.
    backUpAnnesKey(w, answerer, backupFile);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(TestHome::readFile(backupFile).contains(":-----BEGIN PGP PUBLIC KEY BLOCK-----"));

    TestHome other;
    QByteArray err;
    QCOMPARE(other.gpg({QStringLiteral("--import"), backupFile}, annePass + '\n', nullptr, &err), 0);
    // In the new home the key's trust is not known, so the letter after pub may differ from "u".
    // This check shows that the key arrived; without it, an empty listing would satisfy the next
    // check.
    QVERIFY2(described(other, fingerprint).value(0).startsWith(QStringLiteral("pub ")), err.constData());
    QVERIFY2(!described(other, fingerprint).value(0).startsWith(QStringLiteral("pub r")), err.constData());
    QCOMPARE(other.gpg({QStringLiteral("--import"), certFile}), 0);
    QVERIFY(described(other, fingerprint).value(0).startsWith(QStringLiteral("pub r")));

    // A key made elsewhere has no certificate here.
    w.list->item(rowOf(w.list, QStringLiteral("Bob Example <bob@example.org>")))->setSelected(true);
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    w.trigger("saveRevocationAct");
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.seen().last().text.contains(QStringLiteral("no revocation certificate")));
}

// How often the bytes of needle, stored XOR-ed so that the search itself holds no copy, appear
// in the memory of this process.
int occurrencesInMemory(const QByteArray &xoredNeedle, char mask)
{
    std::ifstream maps("/proc/self/maps");
    const int mem = ::open("/proc/self/mem", O_RDONLY);
    // The result -1 makes a comparison with 0 fail, so a search that could not be made does not
    // pass for one that found nothing.
    if (mem < 0 || xoredNeedle.isEmpty())
        return -1;
    const qsizetype n = xoredNeedle.size();
    // A single byte in plain form is enough to let memchr find candidates quickly; the remaining
    // bytes are compared in XOR-ed form.
    const char first = char(xoredNeedle.at(0) ^ mask);
    std::vector<char> block(1 << 20);
    int found = 0;
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long from = 0, to = 0;
        char perms[5] = {};
        // Leaves out lines that do not parse, mappings without read permission, two regions the
        // kernel provides, and ranges above 4 GiB.
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &from, &to, perms) != 3 || perms[0] != 'r' ||
            line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos ||
            to - from > (1UL << 32))
            continue; // the sanitizers' shadow memory: terabytes reserved, none of it the program's data
        for (unsigned long at = from; at < to;) {
            const size_t want = std::min<unsigned long>(block.size(), to - at);
            const ssize_t got = ::pread(mem, block.data(), want, off_t(at));
            // A region that cannot be read is given up and the search goes on with the next one.
            if (got <= 0)
                break;
            for (ssize_t i = 0; i + n <= got; ++i) {
                // Jumps to the next byte equal to the needle's first. If none is left, or the
                // needle would run past the bytes just read, the block is done; such a cut-off
                // candidate is met again at the start of the next block.
                const char *hit = static_cast<const char *>(std::memchr(block.data() + i, first, size_t(got - i)));
                if (!hit || hit + n > block.data() + got)
                    break;
                i = hit - block.data();
                qsizetype k = 1;
                while (k < n && char(hit[k] ^ mask) == xoredNeedle.at(k))
                    ++k;
                found += k == n;
            }
            // Overlap the blocks by the needle's length, so that no occurrence falls between them.
            at += got > n ? static_cast<unsigned long>(got - n + 1) : static_cast<unsigned long>(got);
        }
    }
    std::fill(block.begin(), block.end(), 0);
    ::close(mem);
    return found;
}

// The armored secret key passes through the process on its way to the file; afterwards nothing
// of it stays there, as nothing of a password does.
void TestKeyCare::backUpLeavesNoSecretText()
{
    TestHome home;
    const QString fingerprint = makeAnne(home);
    QVERIFY(!fingerprint.isEmpty());
    const QString backupFile = home.appDir() + QStringLiteral("/anne-secret.asc");
    {
        // The inner scope destroys the window and the answerer before the search, so that what
        // they release on destruction is covered too.
        TestWindow w(home.appDir());
        w.list->item(0)->setSelected(true);
        DialogAnswerer answerer;
        backUpAnnesKey(w, answerer, backupFile);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(w.window.statusBar()->currentMessage().startsWith(QStringLiteral("Secret key saved")));
    }
    QCoreApplication::processEvents();

    // A line from the middle of the armored key, read without a copy of it left behind.
    const char mask = 0x5a;
    QByteArray needle;
    {
        // Read with plain system calls into one buffer that the test controls; a file class or a
        // string would make copies of the key text that the search would then find.
        std::vector<char> file(64 * 1024);
        const int fd = ::open(QFile::encodeName(backupFile).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        const ssize_t size = ::read(fd, file.data(), file.size());
        ::close(fd);
        QVERIFY(size > 0);
        std::vector<std::pair<ssize_t, ssize_t>> lines; // start, length of each 64-character line
        for (ssize_t at = 0; at < size;) {
            const char *end = static_cast<const char *>(std::memchr(file.data() + at, '\n', size_t(size - at)));
            const ssize_t length = end ? end - (file.data() + at) : size - at;
            // Full lines of the armored text have 64 characters, so this passes over headers, the
            // empty line and a shorter last line. A line that starts at 100 is followed by one at
            // 165, the newline included.
            if (length == 64)
                lines.emplace_back(at, length);
            at += length + 1;
        }
        // At least three lines are needed for the middle one to be neither the first nor the last:
        // with three, index 1 is taken.
        QVERIFY(lines.size() > 2);
        const auto [start, length] = lines.at(lines.size() / 2);
        // The bytes are masked one by one as they are copied, so the needle never holds the text
        // in plain form.
        for (ssize_t i = 0; i < 48; ++i)
            needle.append(char(file[size_t(start + i)] ^ mask));
        // This buffer held the line in plain form, and the search looks at released heap memory as
        // well, so text left here would be counted as a find.
        std::fill(file.begin(), file.end(), 0);
    }
    QCOMPARE(occurrencesInMemory(needle, mask), 0);
}

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestKeyCare)
#include "tst_keycare.moc"
