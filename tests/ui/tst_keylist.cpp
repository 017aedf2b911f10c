#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "keylist.h"
#include "testhome.h"
#include "waitidle.h"
#include "zidiva.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

const QString aliceRow = QStringLiteral("Alice Example <alice@example.org>");
const QString carolRow = QStringLiteral("Carol Example <carol@example.org>");
const QString juergenRow = QStringLiteral("J\u00fcrgen M\u00fcller <juergen@example.org>");
// GPGME splits "<b>Mallory</b> <mallory@example.org>" at its first "<".
const QString malloryRow = QStringLiteral("Mallory <b>");
const QString secretWarning = QStringLiteral("A secret key is among them.");

// A keyring of alice (secret), carol, juergen and mallory (secret), in that row order,
// and a panel showing it.
struct Panel
{
    Panel()
    {
        if (!home.isValid() ||
            !home.importKeys({TestKeys::aliceFile, TestKeys::carolFile, TestKeys::juergenFile, TestKeys::malloryFile}))
            return;
        context = std::make_unique<CryptContext>(home.appDir());
        keyList.setIconPath(home.appDir() + QStringLiteral("/icons/"));
        keyList.setCryptContext(context.get());
        list = keyList.findChild<QListWidget *>(QStringLiteral("listWidget"));
        button = keyList.findChild<QPushButton *>(QStringLiteral("deleteButton"));
        action = keyList.findChild<QAction *>(QStringLiteral("deleteKeyAct"));
    }
    bool isValid() const { return context && list && button && action; }

    QStringList rowTexts() const
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }
    void tick(const QList<int> &rows)
    {
        for (int row : rows)
            list->item(row)->setCheckState(Qt::Checked);
    }

    TestHome home;
    std::unique_ptr<CryptContext> context;
    KeyList keyList;
    QListWidget *list = nullptr;
    QPushButton *button = nullptr;
    QAction *action = nullptr;
};

} // namespace

class TestKeyList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rows();
    void emptyKeyring();
    void checkedAndSelectedInRowOrder();
    void deleteWithConfirmation_data();
    void deleteWithConfirmation();
    void nothingToDeleteAsksNothing_data();
    void nothingToDeleteAsksNothing();
    void manyKeysFitTheScreen();
    void rowsLineUpAndElide();
    void contextMenu();
    void filledDockInMainWindow();
    void deleteThroughWindow();

private:
    // Answers what the test did not expect, so that cleanup() fails it instead of a hang.
    std::unique_ptr<DialogAnswerer> guard;
};

void TestKeyList::init()
{
    guard = std::make_unique<DialogAnswerer>();
}

void TestKeyList::cleanup()
{
    const QString unexpected = guard->unexpectedReport();
    guard.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestKeyList::rows()
{
    Panel panel;
    QVERIFY(panel.isValid());
    QCOMPARE(panel.rowTexts(), (QStringList{aliceRow, carolRow, juergenRow, malloryRow}));
    const QList<bool> withIcon{true, false, false, true};
    for (int row = 0; row < panel.list->count(); ++row) {
        const QListWidgetItem *item = panel.list->item(row);
        QCOMPARE(int(item->flags()), 0x31);
        QCOMPARE(item->data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(item->data(Qt::DecorationRole).isValid(), withIcon.at(row));
        QCOMPARE(item->isSelected(), false);
    }
    QVERIFY(!panel.list->item(0)->icon().isNull());

    panel.tick({0, 1, 2, 3});
    QCOMPARE(panel.keyList.checkedKeyIds(), panel.home.keyIds(false));
}

void TestKeyList::emptyKeyring()
{
    TestHome home;
    QVERIFY(home.isValid());
    CryptContext context(home.appDir());
    KeyList keyList;
    keyList.setCryptContext(&context);
    auto *list = keyList.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QVERIFY(list);
    QCOMPARE(list->count(), 0);
    QVERIFY(keyList.checkedKeyIds().isEmpty());
    QVERIFY(keyList.selectedKeyIds().isEmpty());

    DialogAnswerer answerer;
    keyList.deleteKeys();
    keyList.deleteKey();
    QCOMPARE(list->count(), 0);
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
}

void TestKeyList::checkedAndSelectedInRowOrder()
{
    Panel panel;
    QVERIFY(panel.isValid());
    panel.tick({3, 0, 2});
    panel.list->item(1)->setSelected(true);
    QCOMPARE(panel.keyList.checkedKeyIds(), (QStringList{TestKeys::alice, TestKeys::juergen, TestKeys::mallory}));
    QCOMPARE(panel.keyList.selectedKeyIds(), QStringList{TestKeys::carol});
}

void TestKeyList::deleteWithConfirmation_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("highlighted");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<bool>("warnsOfSecret");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<QList<int>>("tickedAfter");

    // The highlighted, unticked carol is not the button's business.
    QTest::newRow("button, yes") << false << QList<int>{0, 2} << 1 << int(QMessageBox::Yes)
                                 << QStringList{aliceRow, juergenRow} << true << QStringList{carolRow, malloryRow}
                                 << QList<int>{};
    QTest::newRow("button, no") << false << QList<int>{2, 0} << 1 << int(QMessageBox::No)
                                << QStringList{aliceRow, juergenRow} << true
                                << QStringList{aliceRow, carolRow, juergenRow, malloryRow} << QList<int>{0, 2};
    QTest::newRow("button, public keys only")
        << false << QList<int>{1, 2} << -1 << int(QMessageBox::Yes) << QStringList{carolRow, juergenRow} << false
        << QStringList{aliceRow, malloryRow} << QList<int>{};
    QTest::newRow("button, HTML-like user id")
        << false << QList<int>{3} << -1 << int(QMessageBox::Yes) << QStringList{malloryRow} << true
        << QStringList{aliceRow, carolRow, juergenRow} << QList<int>{};
    // Only the highlighted row goes, ticked or not; the other ticks are cleared by the rebuild.
    QTest::newRow("menu, yes") << true << QList<int>{0, 2} << 2 << int(QMessageBox::Yes) << QStringList{juergenRow}
                               << false << QStringList{aliceRow, carolRow, malloryRow} << QList<int>{};
    QTest::newRow("menu, no") << true << QList<int>{1} << 0 << int(QMessageBox::No) << QStringList{aliceRow} << true
                              << QStringList{aliceRow, carolRow, juergenRow, malloryRow} << QList<int>{1};
}

void TestKeyList::deleteWithConfirmation()
{
    QFETCH(bool, fromMenu);
    QFETCH(QList<int>, ticked);
    QFETCH(int, highlighted);
    QFETCH(int, answer);
    QFETCH(QStringList, named);
    QFETCH(bool, warnsOfSecret);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QList<int>, tickedAfter);

    Panel panel;
    QVERIFY(panel.isValid());
    const QStringList idsBefore = panel.home.keyIds(false);
    panel.tick(ticked);
    if (highlighted >= 0)
        panel.list->item(highlighted)->setSelected(true);

    DialogAnswerer answerer;
    Qt::TextFormat format = Qt::AutoText;
    bool noIsDefault = false;
    answerer.enqueue([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box) {
            format = box->textFormat();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        }
        DialogAnswerer::press(QMessageBox::StandardButton(answer))(w);
    });
    if (fromMenu)
        panel.action->trigger();
    else
        panel.button->click();

    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(answerer.seen().at(0).className, QStringLiteral("QMessageBox"));
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Delete Keys"));
    const QString text = answerer.seen().at(0).text;
    const QString names = answerer.seen().at(0).details;
    for (const QString &row : {aliceRow, carolRow, juergenRow, malloryRow})
        QCOMPARE(names.contains(row), named.contains(row));
    QCOMPARE(names.indexOf(named.first()) < names.indexOf(named.last()), named.size() > 1);
    QCOMPARE(text.contains(secretWarning), warnsOfSecret);
    QVERIFY(text.startsWith(QLatin1String("Delete these keys from the keyring?")));
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(noIsDefault);

    QCOMPARE(panel.rowTexts(), rowsAfter);
    QList<int> nowTicked;
    for (int row = 0; row < panel.list->count(); ++row) {
        if (panel.list->item(row)->checkState() == Qt::Checked)
            nowTicked << row;
    }
    QCOMPARE(nowTicked, tickedAfter);

    QCOMPARE(panel.home.keyIds(false).size(), rowsAfter.size());
    if (answer == QMessageBox::No)
        QCOMPARE(panel.home.keyIds(false), idsBefore);
    // Secret keys go with their public keys: exactly the remaining rows with an icon.
    QStringList secretLeft;
    const QStringList idsAfter = panel.home.keyIds(false);
    for (int row = 0; row < panel.list->count(); ++row) {
        if (panel.list->item(row)->data(Qt::DecorationRole).isValid())
            secretLeft << idsAfter.at(row);
    }
    QCOMPARE(panel.home.keyIds(true), secretLeft);
}

void TestKeyList::nothingToDeleteAsksNothing_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("button with only a highlighted row") << false;
    QTest::newRow("menu with only ticked rows") << true;
}

void TestKeyList::nothingToDeleteAsksNothing()
{
    QFETCH(bool, fromMenu);

    Panel panel;
    QVERIFY(panel.isValid());
    const QStringList idsBefore = panel.home.keyIds(false);
    if (fromMenu)
        panel.tick({0, 1});
    else
        panel.list->item(1)->setSelected(true);

    DialogAnswerer answerer;
    if (fromMenu)
        panel.action->trigger();
    else
        panel.button->click();

    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(panel.home.keyIds(false), idsBefore);
    // Rebuilt all the same: no tick and no highlight is left.
    QCOMPARE(panel.list->count(), 4);
    QVERIFY(panel.keyList.checkedKeyIds().isEmpty());
    QVERIFY(panel.keyList.selectedKeyIds().isEmpty());
}

// The question for many keys stays on the screen, its buttons in reach, the keys listed in a scrolling view.
void TestKeyList::manyKeysFitTheScreen()
{
    TestHome home;
    QVERIFY(home.isValid());
    QByteArray params;
    for (int i = 0; i < 80; ++i)
        params += QByteArrayLiteral("Key-Type: eddsa\nKey-Curve: ed25519\nName-Real: Many ") + QByteArray::number(i) +
                  QByteArrayLiteral("\nExpire-Date: 0\n%no-protection\n%transient-key\n%commit\n");
    QByteArray err;
    QVERIFY2(home.gpg({QStringLiteral("--gen-key")}, params, nullptr, &err) == 0, err.constData());
    home.stopAgent();
    CryptContext context(home.appDir());
    KeyList keyList;
    keyList.setCryptContext(&context);
    auto *list = keyList.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QCOMPARE(list->count(), 80);
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(Qt::Checked);

    DialogAnswerer answerer;
    QRect box;
    QRect screen;
    bool listShown = false;
    answerer.enqueue([&](QWidget *w) {
        box = w->frameGeometry();
        screen = w->screen()->availableGeometry();
        for (QWidget *child : w->findChildren<QWidget *>()) {
            auto *view = qobject_cast<QAbstractScrollArea *>(child);
            listShown = listShown || (view && view->isVisible() && view->height() > 0);
        }
        DialogAnswerer::press(QMessageBox::No)(w);
    });
    keyList.deleteKeys();

    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.unexpected().isEmpty());
    QCOMPARE(answerer.seen().at(0).details.count(QLatin1Char('\n')), 79);
    QVERIFY2(box.height() <= screen.height(),
             qPrintable(QStringLiteral("%1 > %2").arg(box.height()).arg(screen.height())));
    QVERIFY(listShown);
    QCOMPARE(list->count(), 80);
}

// Rows with and without the key icon start their text at the same place; a narrow dock shortens them.
void TestKeyList::rowsLineUpAndElide()
{
    Panel panel;
    QVERIFY(panel.isValid());
    QVERIFY(!panel.list->item(1)->data(Qt::DecorationRole).isValid());
    QStyleOptionViewItem option;
    option.initFrom(panel.list);
    option.decorationSize = panel.list->iconSize().isValid() ? panel.list->iconSize() : QSize(16, 16);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const auto space = [&](int row) {
        const QModelIndex index = panel.list->model()->index(row, 0);
        const int width = panel.list->itemDelegate()->sizeHint(option, index).width();
        return width - panel.list->fontMetrics().horizontalAdvance(panel.list->item(row)->text());
    };
    // carol, public only, beside alice's key pair; a pixel apart from rounding the text width
    QVERIFY2(qAbs(space(1) - space(0)) <= 1, qPrintable(QStringLiteral("%1 and %2").arg(space(1)).arg(space(0))));

    panel.keyList.resize(120, 300);
    panel.keyList.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel.keyList));
    QVERIFY(!panel.list->horizontalScrollBar()->isVisible());
    QCOMPARE(panel.list->textElideMode(), Qt::ElideMiddle);
}

void TestKeyList::contextMenu()
{
    Panel panel;
    QVERIFY(panel.isValid());

    QList<QAction *> shown;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = menu->actions();
            menu->close();
        }
    });
    poll.start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(50, 50));
    QApplication::sendEvent(&panel.keyList, &event);
    poll.stop();

    QCOMPARE(shown, QList<QAction *>{panel.action});
    QCOMPARE(panel.action->text(), QStringLiteral("Delete Key"));
    QCOMPARE(panel.action->statusTip(), QStringLiteral("Delete the selected keys"));
    QCOMPARE(panel.list->count(), 4);
}

void TestKeyList::filledDockInMainWindow()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile}));
    ZidIva window(home.appDir());
    QVERIFY(waitForIdle(&window));

    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("keyDock"));
    QVERIFY(dock);
    QCOMPARE(dock->windowTitle(), QStringLiteral("Encrypt for:"));
    QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QCOMPARE(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto *keyList = qobject_cast<KeyList *>(dock->widget());
    QVERIFY(keyList);
    auto *list = keyList->findChild<QListWidget *>(QStringLiteral("listWidget"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), aliceRow);
    QVERIFY(list->item(0)->data(Qt::DecorationRole).isValid());
    QVERIFY(!list->item(1)->data(Qt::DecorationRole).isValid());
}

void TestKeyList::deleteThroughWindow()
{
    TestHome home;
    QVERIFY(home.isValid());
    QVERIFY(home.importKeys({TestKeys::aliceFile, TestKeys::carolFile}));
    ZidIva window(home.appDir());
    QVERIFY(waitForIdle(&window));
    auto *list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
    auto *button = window.findChild<QPushButton *>(QStringLiteral("deleteButton"));
    QVERIFY(list && button);
    QCOMPARE(list->count(), 2);
    list->item(1)->setCheckState(Qt::Checked);

    DialogAnswerer answerer;
    answerer.enqueue(DialogAnswerer::press(QMessageBox::Yes));
    QTest::mouseClick(button, Qt::LeftButton);
    // Deleted and listed again in the background, the button waiting meanwhile.
    QVERIFY(waitForBusy(&window));
    QVERIFY(!button->isEnabled());
    QVERIFY(waitForIdle(&window));
    QVERIFY(button->isEnabled());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(home.keyIds(), QStringList{TestKeys::alice});
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), aliceRow);
}

QTEST_MAIN(TestKeyList)
#include "tst_keylist.moc"
