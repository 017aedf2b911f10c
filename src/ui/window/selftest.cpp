/*
 * Drives the main window through key generation, encryption, decryption and import, and reports
 * each step on standard output. The script triggers the window's own actions and waits in nested
 * event loops, while a timer looks for the active modal dialog and fills it in. A dialog that
 * cannot be answered leaves its reason in m_problem, which turns the running step into a failure.
 * The password for a step must therefore be set before its action is triggered.
 */
#include "selftest.h"

#include "generatekeydialog.h"
#include "keylist.h"
#include "operationrunner.h"
#include "passworddialog.h"
#include "zidiva.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRandomGenerator>

#include <cstdio>

namespace {

const QLatin1String selfTestName("velmora self-test");
const QLatin1String selfTestEmail("self-test@velmora.invalid");
const int stepTimeoutMs = 120000;

// A fresh password for each run: none is built into the program.
QByteArray randomPassword()
{
    QByteArray bytes(16, '\0');
    // The range is filled in 32-bit words: 16 bytes are 4 of them. As hex they become 32 plain
    // ASCII characters, which survive the conversions to and from QString.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

// After the answering slot has returned: accepting may open a message box, whose event loop
// must find the answerer's timer free to fire again.
void acceptLater(QDialog *dialog)
{
    QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
}

bool isMessage(const QString &text)
{
    return text.startsWith(QLatin1String("-----BEGIN PGP MESSAGE-----"));
}

} // namespace

QString SelfTest::keyFileFrom(const QStringList &arguments)
{
    if (arguments.size() != 3 || arguments.at(1) != QLatin1String("--self-test"))
        return QString();
    return arguments.at(2);
}

SelfTest::SelfTest(ZidIva &window, const QString &keyFile) : m_window(window), m_keyFile(keyFile)
{
    m_edit = window.findChild<QPlainTextEdit *>(QStringLiteral("edit"));
    m_keyList = window.findChild<KeyList *>(QStringLiteral("keyList"));
    m_runner = window.findChild<OperationRunner *>(QStringLiteral("operationRunner"));
    m_answerer.setInterval(50);
    connect(&m_answerer, &QTimer::timeout, this, &SelfTest::answerDialog);
}

int SelfTest::run()
{
    say(QStringLiteral("velmora %1 in %2")
            .arg(QCoreApplication::applicationVersion(), QCoreApplication::applicationDirPath()));
    if (!m_edit || !m_keyList || !m_runner)
        return fail(QStringLiteral("the window lacks its editor, key list or runner"));
    m_answerer.start();
    const auto idle = [this] { return !m_runner->isBusy(); };
    if (!waitUntil(idle, stepTimeoutMs))
        return fail(QStringLiteral("the key list did not load"));
    const auto *problem = m_window.findChild<QLabel *>(QStringLiteral("problemLabel"));
    if (problem && !problem->text().isEmpty() && !problem->isHidden())
        return fail(problem->text());

    QStringList before;
    // A secret key with another address ends the run before any action has been triggered. Key
    // pairs from earlier self-tests are let through and noted in `before`, so that the new one can
    // be told from them.
    for (const KeyInfo &key : m_keyList->keys()) {
        if (key.hasSecretKey && key.email != selfTestEmail) {
            say(QStringLiteral("refused: the keyring holds secret keys that are not the self-test's own"));
            return 2;
        }
        before << key.fingerprint;
        say(QStringLiteral("keyring already holds %1 %2").arg(key.fingerprint, key.email));
    }

    m_password = randomPassword();
    // runAction() has already reported a failure and closed the window, so only the exit code is
    // left to return, here and after the later steps.
    if (!runAction("generateKeyAct"))
        return 1;
    const QString fingerprint = ownKeyFingerprint(before);
    if (fingerprint.isEmpty())
        return fail(QStringLiteral("no new key pair in the list"));
    say(QStringLiteral("generated key pair %1").arg(fingerprint));

    // The text goes beyond ASCII, so that an encoding mistake on the way would show, and its
    // random tail keeps text from an earlier run from passing as this one's.
    const QString text = QStringLiteral("velmora self-test: Grüße, ½ € — ") + QString::fromLatin1(randomPassword());
    m_edit->setPlainText(text);
    auto *rows = m_keyList->findChild<QListWidget *>(QStringLiteral("listWidget"));
    const QList<KeyInfo> keys = m_keyList->keys();
    // Row n of the widget is taken to show key n of keys(). The other rows are unchecked as well,
    // so that the new key is the only one selected.
    for (int row = 0; rows && row < keys.size() && row < rows->count(); ++row)
        rows->item(row)->setCheckState(keys.at(row).fingerprint == fingerprint ? Qt::Checked : Qt::Unchecked);
    if (!runAction("encryptAct"))
        return 1;
    if (!isMessage(m_edit->toPlainText()))
        return fail(QStringLiteral("encryption left no message in the editor"));
    say(QStringLiteral("encrypted %1 characters to %2").arg(QString::number(text.size()), fingerprint));
    if (!runAction("decryptAct"))
        return 1;
    if (m_edit->toPlainText() != text)
        return fail(QStringLiteral("the decrypted text differs"));
    say(QStringLiteral("decrypted with the key's password: the text is back"));

    // From here on the dialogs get a fresh password in place of the key pair's, whose steps are
    // done.
    m_password = randomPassword();
    if (!runAction("encryptPasswordAct"))
        return 1;
    if (!isMessage(m_edit->toPlainText()))
        return fail(QStringLiteral("encryption with a password left no message in the editor"));
    say(QStringLiteral("encrypted with a password"));
    if (!runAction("decryptAct"))
        return 1;
    if (m_edit->toPlainText() != text)
        return fail(QStringLiteral("the text decrypted with the password differs"));
    say(QStringLiteral("decrypted with the password: the text is back"));

    QFile keyFile(m_keyFile);
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(m_keyFile, keyFile.errorString()));
    m_edit->setPlainText(QString::fromUtf8(keyFile.readAll()));
    if (!runAction("importFromEditAct"))
        return 1;
    QWidget *summaryDialog = nullptr;
    // runAction() follows only the runner, so the appearance of the result window is awaited
    // separately. If no such window comes, summaryDialog stays null and the check for a summary
    // below ends the run.
    waitUntil(
        [&] {
            summaryDialog = m_window.findChild<QWidget *>(QStringLiteral("importResult"));
            return summaryDialog && summaryDialog->isVisible();
        },
        stepTimeoutMs);
    const auto *summary = summaryDialog ? summaryDialog->findChild<QLabel *>(QStringLiteral("summary")) : nullptr;
    if (!summary)
        return fail(QStringLiteral("the import showed no summary"));
    say(QStringLiteral("imported %1: %2").arg(m_keyFile, summary->text().simplified()));
    summaryDialog->close();

    int others = 0;
    for (const KeyInfo &key : m_keyList->keys())
        others += key.email != selfTestEmail ? 1 : 0;
    if (others == 0)
        return fail(QStringLiteral("the imported key is not in the list"));
    say(QStringLiteral("keyring holds %1 keys").arg(m_keyList->keys().size()));

    m_answerer.stop();
    // Marked as unmodified before closing, so that there is no unsaved text to ask about: the
    // answerer has been stopped and could not reply.
    m_edit->document()->setModified(false);
    m_window.close();
    say(QStringLiteral("passed"));
    return 0;
}

// Each tick deals with one dialog at most. One seen for the first time is filled in and accepted;
// one that is still the active dialog at a later tick has refused its answer and is closed.
void SelfTest::answerDialog()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    // A dialog still open after its answer would wait for ever.
    if (m_answered.contains(modal)) {
        // The first reason is kept. When a message box opened over the refused dialog, its text
        // was recorded at an earlier tick and says more than this line would.
        if (m_problem.isEmpty())
            m_problem = modal->windowTitle() + QStringLiteral(" did not take the answer");
        modal->close();
        return;
    }
    // The pointers to deleted dialogs have turned null, so a new dialog at a reused address is not
    // mistaken for an answered one. Dropping them here only keeps the list short.
    m_answered.removeAll(nullptr);
    m_answered.append(modal);
    // A field that the dialog lacks is passed over, so one set of calls serves a password dialog
    // with or without a repeat field.
    const auto fillIn = [modal](const char *name, const QString &text) {
        if (auto *line = modal->findChild<QLineEdit *>(QLatin1String(name)))
            line->setText(text);
    };
    const QString password = QString::fromLatin1(m_password);
    if (auto *dialog = qobject_cast<GenerateKeyDialog *>(modal)) {
        fillIn("name", selfTestName);
        fillIn("email", selfTestEmail);
        fillIn("password", password);
        fillIn("passwordRepeat", password);
        if (auto *never = dialog->findChild<QCheckBox *>(QStringLiteral("neverExpires")))
            never->setChecked(true);
        acceptLater(dialog);
    } else if (auto *dialog = qobject_cast<PasswordDialog *>(modal)) {
        fillIn("password", password);
        fillIn("repeat", password);
        acceptLater(dialog);
    } else if (auto *input = qobject_cast<QInputDialog *>(modal)) {
        // The same password would only be refused again, so the prompt is cancelled and the step
        // fails.
        if (input->labelText().contains(QLatin1String("Wrong password"))) {
            m_problem = QStringLiteral("the password was not taken");
            input->reject();
            return;
        }
        input->setTextValue(password);
        acceptLater(input);
    } else {
        // Any other dialog counts as a problem, described by its text if it is a message box and
        // by its class name if not.
        const auto *box = qobject_cast<QMessageBox *>(modal);
        m_problem = modal->windowTitle() + QStringLiteral(": ") +
                    (box ? box->text() : QString::fromLatin1(modal->metaObject()->className()));
        modal->close();
    }
}

// The condition is tested before the clock, so one that already holds succeeds at once, whatever
// the timeout. False means that the time ran out.
bool SelfTest::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        // Each turn runs the event loop for about 20 ms, so that timers, painting and the runner's
        // queued results go on between two tests.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool SelfTest::runAction(const char *actionName)
{
    auto *action = m_window.findChild<QAction *>(QLatin1String(actionName));
    if (!action || !action->isEnabled()) {
        fail(QStringLiteral("%1 is missing or disabled").arg(QLatin1String(actionName)));
        return false;
    }
    m_problem.clear();
    // If the action opens a modal dialog, this call may not return until the dialog closes; the
    // answerer's timer fires inside the dialog's own event loop. The time limit below starts only
    // after the return.
    action->trigger();
    // An operation's result may start the next one (a key list refresh): idle twice in a row.
    int idleTicks = 0;
    // A busy look sets the count back to 0. Idle, idle, busy, idle, idle, idle counts 1, 2, 0, 1,
    // 2, 3 and ends at the last.
    const bool ended =
        waitUntil([&] { return (idleTicks = m_runner->isBusy() ? 0 : idleTicks + 1) > 2; }, stepTimeoutMs);
    // A dialog's problem is reported ahead of a timeout, as it is closer to the cause.
    if (!m_problem.isEmpty())
        fail(QStringLiteral("%1: %2").arg(QLatin1String(actionName), m_problem));
    else if (!ended)
        fail(QStringLiteral("%1 did not end").arg(QLatin1String(actionName)));
    return ended && m_problem.isEmpty();
}

int SelfTest::fail(const QString &why)
{
    say(QStringLiteral("FAILED: ") + why);
    m_answerer.stop();
    // run() also fails when the editor was not found, so the pointer may be null here.
    if (m_edit)
        m_edit->document()->setModified(false);
    m_window.close();
    return 1;
}

void SelfTest::say(const QString &line)
{
    std::fputs((QLatin1String("self-test: ") + line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    // Output to a pipe or file is buffered in blocks; flushing shows each step as it happens and
    // keeps the lines if the program ends abruptly.
    std::fflush(stdout);
}

QString SelfTest::ownKeyFingerprint(const QStringList &except) const
{
    for (const KeyInfo &key : m_keyList->keys()) {
        if (key.hasSecretKey && key.email == selfTestEmail && !except.contains(key.fingerprint))
            return key.fingerprint;
    }
    return QString();
}
