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

QTEST_MAIN(TestZidIvaWindow)
#include "tst_zidiva_window.moc"
