#include "cryptcontext.h"
#include "dialoganswerer.h"
#include "keylist.h"
#include "testhome.h"
#include "testwindow.h"
#include "zidiva.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <cmath>

namespace {

// WCAG 2's contrast ratio, worked out here rather than taken from the program.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The contrast of what is drawn in area of image against its background, the area's commonest
// colour: the strongest pixel is the core of a glyph's stroke.
double drawnContrast(const QImage &image, const QRect &area)
{
    const QImage part = image.copy(area).convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x)
            ++counts[part.pixel(x, y)];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = qMax(best, contrast(it.key(), background));
    return best;
}

QPalette darkPalette()
{
    QPalette dark;
    const QColor window(0x2a, 0x2e, 0x32), text(0xfc, 0xfc, 0xfc), base(0x1b, 0x1e, 0x20);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    dark.setColor(QPalette::HighlightedText, text);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6e, 0x71, 0x75));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6e, 0x71, 0x75));
    return dark;
}

QPalette lightPalette()
{
    return QApplication::style()->standardPalette();
}

// The widest stretch of drawn columns in image, gaps of up to gap pixels (between words) bridged:
// a row's text, without its tick box and icons.
QImage widestInk(const QImage &image, int gap)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb background = rgb.pixel(rgb.width() / 2, 0);
    QList<bool> ink;
    for (int x = 0; x < rgb.width(); ++x) {
        bool drawn = false;
        for (int y = 0; y < rgb.height() && !drawn; ++y)
            drawn = rgb.pixel(x, y) != background;
        ink << drawn;
    }
    int bestFrom = 0, bestTo = -1;
    for (int x = 0; x < ink.size();) {
        if (!ink.at(x)) {
            ++x;
            continue;
        }
        int end = x, blank = 0;
        for (int i = x; i < ink.size() && blank <= gap; ++i) {
            if (ink.at(i)) {
                end = i;
                blank = 0;
            } else {
                ++blank;
            }
        }
        if (end - x > bestTo - bestFrom) {
            bestFrom = x;
            bestTo = end;
        }
        x = end + 1;
    }
    return rgb.copy(bestFrom, 0, bestTo - bestFrom + 1, rgb.height());
}

} // namespace

// Colours readable whatever the palette, a verdict bar that stays small, icons sharp at scale 2.
// The suite runs this a second time at QT_SCALE_FACTOR=2.
class TestAppearance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void readableVerdict_data();
    void readableVerdict();
    void compactBar();
    void unusableKeyMarked();
    void sharpIcons();
    void rowsWholeRightToLeft();

private:
    QString clearSigned(const QString &plain) const;

    std::unique_ptr<TestHome> home;
    std::unique_ptr<DialogAnswerer> guard;
    QPalette original;
};

QString TestAppearance::clearSigned(const QString &plain) const
{
    QByteArray out, err;
    if (home->gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--local-user"), TestKeys::bob,
                   QStringLiteral("--clearsign")},
                  plain.toUtf8(), &out, &err) != 0)
        qWarning("gpg --clearsign failed: %s", err.constData());
    return QString::fromUtf8(out);
}

void TestAppearance::initTestCase()
{
    original = QApplication::palette();
    home = sharedKeyring({TestKeys::bobFile, TestKeys::carolFile, TestKeys::daveFile});
    QVERIFY(home);
}

void TestAppearance::init()
{
    guard = std::make_unique<DialogAnswerer>();
}

void TestAppearance::cleanup()
{
    QApplication::setPalette(original);
    const QString unexpected = DialogAnswerer::finish(guard);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
}

void TestAppearance::cleanupTestCase()
{
    home.reset();
}

void TestAppearance::readableVerdict_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("tampered");
    QTest::addColumn<bool>("switchedAfter"); // the palette changes while the verdict is shown
    QTest::newRow("light, good") << lightPalette() << false << false;
    QTest::newRow("light, bad") << lightPalette() << true << false;
    QTest::newRow("dark, good") << darkPalette() << false << false;
    QTest::newRow("dark, bad") << darkPalette() << true << false;
    QTest::newRow("dark once shown") << darkPalette() << false << true;
}

// The bar's text, its close button and the signed text's highlight stand out from what is behind them.
void TestAppearance::readableVerdict()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, tampered);
    QFETCH(bool, switchedAfter);
    if (!switchedAfter)
        QApplication::setPalette(palette);
    TestWindow w(home->appDir());
    w.window.resize(800, 450);
    QString block = clearSigned(QStringLiteral("Meet me at noon.\n"));
    QVERIFY(!block.isEmpty());
    if (tampered)
        block.replace(QStringLiteral("noon"), QStringLiteral("nine"));
    w.edit->setPlainText(QStringLiteral("Unsigned words above.\n") + block + QStringLiteral("Unsigned words below.\n"));
    w.trigger("verifyAct");
    if (switchedAfter)
        QApplication::setPalette(palette);

    auto *bar = w.window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->property("kind").toString() == QLatin1String("bad"), tampered);
    auto *text = bar->findChild<QLabel *>(QStringLiteral("signatureText"));
    auto *close = bar->findChild<QToolButton *>();
    QVERIFY(text && close);
    QCoreApplication::processEvents();
    const QImage shown = bar->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    const auto pixels = [ratio](const QRect &r) { return QRect(r.topLeft() * ratio, r.size() * ratio); };
    const double textContrast = drawnContrast(shown, pixels(text->geometry()));
    QVERIFY2(textContrast >= 4.5, qPrintable(QString::number(textContrast)));
    // Not text, so WCAG's 3:1 for what a control shows.
    const double closeContrast = drawnContrast(shown, pixels(close->geometry()));
    QVERIFY2(closeContrast >= 3.0, qPrintable(QString::number(closeContrast)));

    const QList<QTextEdit::ExtraSelection> marks = w.edit->extraSelections();
    QCOMPARE(marks.size(), 1);
    const QTextCharFormat &format = marks.first().format;
    // Set together: a background of our own never meets the theme's text colour by chance.
    QVERIFY(format.hasProperty(QTextFormat::BackgroundBrush) && format.hasProperty(QTextFormat::ForegroundBrush));
    const double setContrast = contrast(format.foreground().color().rgb(), format.background().color().rgb());
    QVERIFY2(setContrast >= 4.5, qPrintable(QString::number(setContrast)));
    // And as drawn: the first highlighted line, from its first character to its last.
    QTextCursor line = marks.first().cursor;
    line.setPosition(qMin(line.anchor(), line.position()));
    const QRect start = w.edit->cursorRect(line);
    line.movePosition(QTextCursor::EndOfLine);
    const QRect end = w.edit->cursorRect(line);
    const QImage editor = w.edit->viewport()->grab().toImage();
    const QRect area(start.left() + 1, start.top(), end.left() - start.left() - 2, start.height());
    QVERIFY(area.width() > 20);
    const double drawn = drawnContrast(
        editor, QRect(area.topLeft() * editor.devicePixelRatio(), area.size() * editor.devicePixelRatio()));
    QVERIFY2(drawn >= 4.5, qPrintable(QString::number(drawn)));
}

// Many signed blocks make a long verdict; the bar still takes three lines at most, its buttons
// on them, and a quarter of an 800 by 450 window at most.
void TestAppearance::compactBar()
{
    TestWindow w(home->appDir());
    w.window.resize(800, 450);
    if (qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2)
        QCOMPARE(w.window.devicePixelRatio(), 2.0);
    QString text;
    for (int i = 1; i <= 5; ++i)
        text +=
            QStringLiteral("Note %1 is not signed.\n").arg(i) + clearSigned(QStringLiteral("Signed note %1.\n").arg(i));
    w.edit->setPlainText(text);
    w.trigger("verifyAct");
    auto *bar = w.window.findChild<QWidget *>(QStringLiteral("signatureStatus"));
    QVERIFY(bar && bar->isVisible());
    QTRY_VERIFY(bar->height() > 0);
    QCoreApplication::processEvents();
    auto *label = bar->findChild<QLabel *>(QStringLiteral("signatureText"));
    QVERIFY(label);
    // The whole verdict is still there to be read, in the tool tip and the property.
    QVERIFY(bar->property("text").toString().count(QLatin1Char('\n')) >= 5);
    QCOMPARE(label->toolTip(), bar->property("text").toString());
    const int lines = label->fontMetrics().lineSpacing();
    QVERIFY2(label->height() <= 3 * lines + 2, qPrintable(QString::number(label->height())));
    QVERIFY2(bar->height() <= w.window.height() / 4,
             qPrintable(QStringLiteral("%1 of %2").arg(bar->height()).arg(w.window.height())));
    for (QWidget *button : bar->findChildren<QAbstractButton *>()) {
        if (!button->isVisible())
            continue;
        const int middle = button->geometry().center().y();
        QVERIFY(middle >= label->geometry().top() && middle <= label->geometry().bottom());
    }
}

// A key that cannot be encrypted to says so in its row's tool tip and accessible text, and has a mark.
void TestAppearance::unusableKeyMarked()
{
    QApplication::setPalette(darkPalette());
    TestWindow w(home->appDir());
    const int dave = int(home->keyIds().indexOf(TestKeys::dave));
    const int carol = int(home->keyIds().indexOf(TestKeys::carol));
    QVERIFY(dave >= 0 && carol >= 0);
    QListWidgetItem *row = w.list->item(dave);
    QVERIFY(row->data(KeyList::unusableRole).toBool());
    QVERIFY(!w.list->item(carol)->data(KeyList::unusableRole).toBool());
    const QString why = QStringLiteral("the key has no subkey that can encrypt");
    QVERIFY2(row->toolTip().contains(why), qPrintable(row->toolTip()));
    QVERIFY2(row->data(Qt::AccessibleTextRole).toString().contains(why),
             qPrintable(row->data(Qt::AccessibleTextRole).toString()));
    // The mark is drawn: the row's end differs from a usable row's end.
    w.window.resize(800, 450);
    QCoreApplication::processEvents();
    const QImage view = w.list->viewport()->grab().toImage();
    const qreal r = view.devicePixelRatio();
    const QRect daveRect = w.list->visualItemRect(row), carolRect = w.list->visualItemRect(w.list->item(carol));
    const int side = daveRect.height();
    const QImage daveEnd = view.copy(QRect(QPoint(daveRect.right() - side, daveRect.top()) * r, QSize(side, side) * r));
    const QImage carolEnd =
        view.copy(QRect(QPoint(carolRect.right() - side, carolRect.top()) * r, QSize(side, side) * r));
    QVERIFY(daveEnd != carolEnd);
}

// Every icon comes at 1x and 2x; on a screen of twice the density the 2x picture is what is drawn.
void TestAppearance::sharpIcons()
{
    TestWindow w(home->appDir());
    const QString icons = home->appDir() + QStringLiteral("/icons/");
    const QList<QPair<const char *, QString>> actions{{"encryptAct", QStringLiteral("encrypted")},
                                                      {"decryptAct", QStringLiteral("decrypted")},
                                                      {"openAct", QStringLiteral("fileopen")},
                                                      {"importFromFileAct", QStringLiteral("key_import")}};
    for (const auto &[name, file] : actions) {
        QVERIFY2(QImage(icons + file + QStringLiteral(".png")).size() == QSize(32, 32), qPrintable(file));
        const QImage sharp(icons + file + QStringLiteral("@2x.png"));
        QVERIFY2(sharp.size() == QSize(64, 64), qPrintable(file));
        if (w.window.devicePixelRatio() < 2)
            continue;
        const QPixmap drawn = w.action(name)->icon().pixmap(QSize(32, 32), 2.0);
        QCOMPARE(drawn.size(), QSize(64, 64));
        QCOMPARE(drawn.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 sharp.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

// A row reads the same in a right-to-left layout, "Name <mail>" whole rather than "<Name <mail".
void TestAppearance::rowsWholeRightToLeft()
{
    const auto rowText = [this](Qt::LayoutDirection direction) {
        QApplication::setLayoutDirection(direction);
        TestWindow w(home->appDir());
        w.window.resize(800, 450);
        QCoreApplication::processEvents();
        QListWidgetItem *carol = w.list->item(int(home->keyIds().indexOf(TestKeys::carol)));
        const QImage view = w.list->viewport()->grab().toImage();
        const qreal r = view.devicePixelRatio();
        const QRect row = w.list->visualItemRect(carol);
        const QImage text = widestInk(view.copy(QRect(row.topLeft() * r, row.size() * r)), int(6 * r));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        return text;
    };
    const QImage leftToRight = rowText(Qt::LeftToRight);
    const QImage rightToLeft = rowText(Qt::RightToLeft);
    QVERIFY(leftToRight.width() > 100);
    QCOMPARE(rightToLeft.size(), leftToRight.size());
    // The same glyphs in the same order; a text placed at another fraction of a pixel differs
    // a little in its edges only.
    int differing = 0;
    for (int y = 0; y < leftToRight.height(); ++y) {
        for (int x = 0; x < leftToRight.width(); ++x) {
            const QRgb a = leftToRight.pixel(x, y), b = rightToLeft.pixel(x, y);
            differing +=
                qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))) > 96;
        }
    }
    QVERIFY2(differing * 50 < leftToRight.width() * leftToRight.height(), qPrintable(QString::number(differing)));
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
