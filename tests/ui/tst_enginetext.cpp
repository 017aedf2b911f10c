#include "documentswap.h"
#include "enginetext.h"

#include <QtTest>

#include <future>

namespace {

// All the pieces of input, made on another thread as the engine's reads make them.
QList<QByteArray> piecesOf(const velmora::Input &input)
{
    return std::async(std::launch::async,
                      [&input] {
                          QList<QByteArray> pieces;
                          for (;;) {
                              QByteArray piece = input.pieces()->next();
                              if (piece.isEmpty())
                                  return pieces;
                              pieces.append(std::move(piece));
                          }
                      })
        .get();
}

} // namespace

class TestEngineText : public QObject
{
    Q_OBJECT

private slots:
    void piecesMakeTheText_data();
    void piecesMakeTheText();
    void readerWaitsForTheText();
};

void TestEngineText::piecesMakeTheText_data()
{
    QTest::addColumn<QString>("raw");
    const QChar br = QChar::ParagraphSeparator;
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QStringLiteral("a") + br + QStringLiteral("\u00fc") + br;
    // A surrogate pair where a piece of 64 Ki characters would end, and breaks around it.
    QTest::newRow("pair across a piece's end") << QString(65535, QLatin1Char('a')) + emoji + br + QStringLiteral("end");
    QTest::newRow("break at a piece's end") << QString(65535, QLatin1Char('a')) + br + QString(70000, QChar(0x20ac));
    QString pairs;
    for (int i = 0; i < 70000; ++i)
        pairs += (i % 3 ? emoji : QString(br));
    QTest::newRow("pairs and breaks") << pairs;
}

// The pieces together are the text's engine bytes, and each is whole UTF-8 on its own.
void TestEngineText::piecesMakeTheText()
{
    QFETCH(QString, raw);
    EngineText text(raw.size());
    text.give(raw);
    const velmora::Input input = text.input();
    QCOMPARE(input.sizeHint(), qint64(raw.size()));
    const QList<QByteArray> pieces = piecesOf(input);
    QByteArray all;
    for (const QByteArray &piece : pieces) {
        QCOMPARE(QString::fromUtf8(piece).toUtf8(), piece);
        all += piece;
    }
    QCOMPARE(all, DocumentSwap::engineText(raw).toUtf8());
    QVERIFY(all.size() <= input.sizeBound());
}

// The engine may read before the window has copied the text: it waits for it.
void TestEngineText::readerWaitsForTheText()
{
    const QString raw = QStringLiteral("given later") + QChar(QChar::ParagraphSeparator);
    EngineText text(raw.size());
    const velmora::Input input = text.input();
    auto reading = std::async(std::launch::async, [&input] { return piecesOf(input); });
    QVERIFY(reading.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout);
    text.give(raw);
    const QList<QByteArray> pieces = reading.get();
    QCOMPARE(pieces, QList<QByteArray>{"given later\n"});
}

QTEST_GUILESS_MAIN(TestEngineText)
#include "tst_enginetext.moc"
