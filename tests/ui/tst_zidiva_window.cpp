#include "dialoganswerer.h"
#include "keylist.h"
#include "operationrunner.h"
#include "testhome.h"
#include "testwindow.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QtTest>

namespace {

// A line edit's Ctrl+E on X11 desktops ("end of line"), which the offscreen platform lacks.
class EndOfLineBinding : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_E || key->modifiers() != Qt::ControlModifier)
            return false;
        key->accept();
        return true;
    }
};

} // namespace

// The window as a whole: its keyboard, its status line and its words.
class TestZidIvaWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void shortcutsFromEveryField_data();
    void shortcutsFromEveryField();
    void fieldsKeepTheirEditingKeys();
    void cancelLeavesFocusInEditor();
    void onlyOwnKey_data();
    void onlyOwnKey();
    void myKeyWithoutOwnKey_data();
    void myKeyWithoutOwnKey();
};

void TestZidIvaWindow::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestZidIvaWindow::cleanup()
{
    DialogAnswerer::closeAllModals();
}

void TestZidIvaWindow::shortcutsFromEveryField_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("editor") << QStringLiteral("edit");
    QTest::newRow("key search") << QStringLiteral("keyFilter");
    QTest::newRow("key list") << QStringLiteral("listWidget");
    QTest::newRow("ticked only") << QStringLiteral("tickedOnly");
}

void TestZidIvaWindow::shortcutsFromEveryField()
{
    QFETCH(QString, field);
    TestHome home;
    QVERIFY(home.importKeys({TestKeys::bobFile}));
    TestWindow w(home.appDir());
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.tick(home, {TestKeys::bob});
    w.edit->setPlainText(QStringLiteral("From any field."));
    auto *widget = w.window.findChild<QWidget *>(field);
    QVERIFY(widget);
    EndOfLineBinding binding;
    if (qobject_cast<QLineEdit *>(widget))
        widget->installEventFilter(&binding);
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);

    QTest::keyClick(widget, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(waitForIdle(&w.window));
    QVERIFY2(w.edit->toPlainText().startsWith(QStringLiteral("-----BEGIN PGP MESSAGE-----")),
             qPrintable(w.edit->toPlainText()));
}

void TestZidIvaWindow::fieldsKeepTheirEditingKeys()
{
    TestHome home;
    QVERIFY(home.isValid());
    TestWindow w(home.appDir());
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.edit->setPlainText(QStringLiteral("The editor's text."));
    auto *search = w.window.findChild<QLineEdit *>(QStringLiteral("keyFilter"));
    QVERIFY(search);
    search->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), search);
    QTest::keyClicks(search, QStringLiteral("anna"));
    // Select All is the window's too, but in the field it selects the field's text.
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(search->selectedText(), QStringLiteral("anna"));
    QVERIFY(!w.edit->textCursor().hasSelection());
}

void TestZidIvaWindow::cancelLeavesFocusInEditor()
{
    TestHome home;
    QVERIFY(home.isValid());
    TestWindow w(home.appDir());
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.edit);

    // An operation that lasts until it is cancelled.
    QVERIFY(w.runner->start<velmora::OperationResult>(
        QStringLiteral("Waiting"), velmora::RunOptions(),
        [](const velmora::RunOptions &options) {
            while (!options.cancel->isCancelled())
                QThread::msleep(5);
            velmora::OperationResult result;
            result.error = gpg_error(GPG_ERR_CANCELED);
            return result;
        },
        [](velmora::OperationResult &) {}));
    auto *cancel = w.window.findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QVERIFY(cancel);
    QTRY_VERIFY(cancel->isVisible());
    // A click gives the button the focus, as a user's does.
    cancel->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(waitForIdle(&w.window));
    QCOMPARE(w.window.statusBar()->currentMessage(), QStringLiteral("Cancelled; nothing changed."));
    QCOMPARE(QApplication::focusWidget(), w.edit);
}

void TestZidIvaWindow::onlyOwnKey_data()
{
    QTest::addColumn<QStringList>("keyFiles");
    QTest::addColumn<bool>("highlighted"); // Alice's row is highlighted
    QTest::addColumn<bool>("changes");     // false: the command asks to select a key

    QTest::newRow("one own key, none highlighted") << QStringList{TestKeys::aliceFile, TestKeys::carolFile} << false
                                                   << true;
    QTest::newRow("one own key, highlighted") << QStringList{TestKeys::aliceFile, TestKeys::carolFile} << true << true;
    QTest::newRow("two own keys, none highlighted")
        << QStringList{TestKeys::aliceFile, TestKeys::malloryFile} << false << false;
}

void TestZidIvaWindow::onlyOwnKey()
{
    QFETCH(QStringList, keyFiles);
    QFETCH(bool, highlighted);
    QFETCH(bool, changes);

    TestHome home;
    QVERIFY(home.importKeys(keyFiles));
    TestWindow w(home.appDir());
    const int aliceRow = int(home.keyIds().indexOf(TestKeys::alice));
    if (highlighted)
        w.list->setCurrentRow(aliceRow);
    QSignalSpy statusLines(w.window.statusBar(), &QStatusBar::messageChanged);
    QCOMPARE(w.action("changeExpiryAct")->isEnabled(), true);

    DialogAnswerer answerer;
    if (changes) {
        answerer.enqueue([](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("changeExpiryDialog"));
            dialog->findChild<QCheckBox *>(QStringLiteral("neverExpires"))->setChecked(false);
            dialog->findChild<QDateEdit *>(QStringLiteral("expires"))->setDate(QDate::currentDate().addYears(2));
            QTimer::singleShot(0, dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                               &QAbstractButton::click);
        });
        answerer.enqueue([](QWidget *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            QVERIFY2(input, dialog->metaObject()->className());
            input->setTextValue(TestKeys::alicePass);
            input->accept();
        });
    } else {
        answerer.enqueue(DialogAnswerer::press(QMessageBox::Ok));
    }
    w.trigger("changeExpiryAct");
    QVERIFY(waitForIdle(&w.window));
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpectedReport()));
    QCOMPARE(answerer.pending(), 0);
    if (!changes) {
        QVERIFY(answerer.seen().first().text.contains(QStringLiteral("Select a key first")));
        return;
    }
    QByteArray colons;
    home.gpg({QStringLiteral("--with-colons"), QStringLiteral("-k"), TestKeys::alice}, QByteArray(), &colons);
    // The primary key's expiry field, empty before.
    QByteArrayList primary;
    for (const QByteArray &line : colons.split('\n')) {
        if (line.startsWith("pub:"))
            primary = line.split(':');
    }
    QVERIFY2(!primary.value(6).isEmpty(), colons.constData());
    bool said = false;
    for (const QList<QVariant> &line : std::as_const(statusLines))
        said = said || line.first().toString().contains(QStringLiteral("your only key"));
    QCOMPARE(said, !highlighted);
    // Whatever the command changed, the row the user chose stays chosen.
    if (highlighted) {
        QVERIFY(w.list->item(aliceRow)->isSelected());
        QCOMPARE(w.list->currentRow(), aliceRow);
    }
}

void TestZidIvaWindow::myKeyWithoutOwnKey_data()
{
    QTest::addColumn<QStringList>("keyFiles");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty keyring") << QStringList() << QStringLiteral("holds no keys");
    QTest::newRow("only others' keys") << QStringList{TestKeys::carolFile} << QStringLiteral("no key of your own");
}

void TestZidIvaWindow::myKeyWithoutOwnKey()
{
    QFETCH(QStringList, keyFiles);
    QFETCH(QString, why);
    TestHome home;
    QVERIFY(home.importKeys(keyFiles));
    TestWindow w(home.appDir());
    QAction *myKey = w.action("keyCareMenu");
    QVERIFY(myKey && myKey->menu());
    QVERIFY(myKey->menu()->toolTipsVisible());
    for (QAction *action : myKey->menu()->actions()) {
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        QVERIFY2(action->toolTip().contains(why), qPrintable(action->toolTip()));
        QVERIFY2(action->statusTip().contains(why), qPrintable(action->statusTip()));
    }
}

QTEST_MAIN(TestZidIvaWindow)
#include "tst_zidiva_window.moc"
