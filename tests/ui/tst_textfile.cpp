/*
 * Checks how a file's bytes become editor text and how text becomes bytes again. Decoding gives a
 * TextFile value that remembers what the text no longer shows, such as encoding and line ends, and
 * encode() on that same value uses it. The first table feeds the decoded text straight back and
 * expects the original bytes, the second feeds changed text and expects it to follow the file's
 * habits. The tests share no state, so a row can run alone.
 */
#include "textfile.h"

#include <QtTest>

class TestTextFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void editedText_data();
    void editedText();
};

void TestTextFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // as the editor gets it
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("faithful");

    using E = TextFile::Encoding;
    // Zero is left out because a NUL makes a file unfaithful, as a row below shows, and this pair
    // has to round-trip.
    QByteArray everyLatin1Byte;
    for (int b = 1; b < 256; ++b)
        everyLatin1Byte += char(b);
    QString everyLatin1Char;
    // CR is the one byte whose character differs: 0x0D is expected as a line feed.
    for (int c = 1; c < 256; ++c)
        everyLatin1Char += c == '\r' ? QChar(u'\n') : QChar(char16_t(c));

    QTest::newRow("empty file") << QByteArray() << QString() << int(E::Utf8) << true;
    QTest::newRow("ASCII with LF") << QByteArray("one\ntwo\n") << QStringLiteral("one\ntwo\n") << int(E::Utf8) << true;
    // The literal is split because a hex escape swallows following hex digits: \x9fe would be one
    // escape, too large for a char.
    QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                         "e \xe2\x82\xac\n")
                           << QStringLiteral("Grüße €\n") << int(E::Utf8) << true;
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbfmit BOM \xc3\xa4") << QStringLiteral("mit BOM ä")
                                    << int(E::Utf8Bom) << true;
    QTest::newRow("Latin-1") << QByteArray("Gr\xfc\xdf"
                                           "e \xa0\xe4\n")
                             << QStringLiteral("Grüße \u00a0ä\n") << int(E::Latin1) << true;
    QTest::newRow("every Latin-1 byte but zero") << everyLatin1Byte << everyLatin1Char << int(E::Latin1) << true;
    QTest::newRow("CRLF") << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\ntwo\n") << int(E::Utf8) << true;
    QTest::newRow("lone CR") << QByteArray("lone CR\rend") << QStringLiteral("lone CR\nend") << int(E::Utf8) << true;
    // The ends are CRLF, LF, CR, CRLF, CRLF, LF. Each becomes one line feed, so the way back needs
    // them remembered one by one.
    QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\rd\r\n\r\n\n") << QStringLiteral("a\nb\nc\nd\n\n\n")
                                     << int(E::Utf8) << true;
    QTest::newRow("CR LF as two line ends") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb") << int(E::Utf8) << true;
    QTest::newRow("paragraph separator") << QByteArray("a\xe2\x80\xa9"
                                                       "b\n")
                                         << QStringLiteral("a\nb\n") << int(E::Utf8) << true;
    // The length is given because the bytes contain zeros. The last four are the surrogates D83C
    // DF0D, whose 0x0d byte is no carriage return.
    QTest::newRow("UTF-16 LE with BOM") << QByteArray("\xff\xfeG\0r\0\xfc\0\r\0\n\0\x3c\xd8\x0d\xdf", 16)
                                        << QStringLiteral("Grü\n🌍") << int(E::Utf16LeBom) << true;
    QTest::newRow("UTF-16 BE with BOM") << QByteArray("\xfe\xff\0G\0r\0\xfc\0\r\xd8\x3c\xdf\x0d", 14)
                                        << QStringLiteral("Grü\n🌍") << int(E::Utf16BeBom) << true;
    QTest::newRow("UTF-16 with an odd byte")
        << QByteArray("\xff\xfeG\0r", 5) << QStringLiteral("G\ufffd") << int(E::Utf16LeBom) << false;
    QTest::newRow("NUL bytes") << QByteArray("a\0b\r\n", 5) << QString::fromUtf16(u"a\0b\n", 4) << int(E::Utf8)
                               << false;
    // The BOM settles the encoding, so there is no fall back to Latin-1 as in the surrogate row
    // below.
    QTest::newRow("broken UTF-8 after a BOM") << QByteArray("\xef\xbb\xbf"
                                                            "a\xff")
                                              << QStringLiteral("a\ufffd") << int(E::Utf8Bom) << false;
    // These bytes are valid UTF-8 for U+FFFD, so that character in the text is not by itself a
    // sign of loss.
    QTest::newRow("a real replacement character")
        << QByteArray("\xef\xbf\xbd") << QStringLiteral("\ufffd") << int(E::Utf8) << true;
    QTest::newRow("encoded surrogate is not UTF-8")
        << QByteArray("\xed\xa0\x80") << QStringLiteral("\u00ed\u00a0\u0080") << int(E::Latin1) << true;
}

void TestTextFile::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(bool, faithful);

    QString decoded;
    const TextFile file = TextFile::decode(bytes, &decoded);
    QCOMPARE(decoded, text);
    QCOMPARE(int(file.encoding()), encoding);
    QCOMPARE(file.isFaithful(), faithful);
    // Bytes that could not be decoded without loss cannot be expected back.
    if (faithful)
        QCOMPARE(file.encode(decoded), bytes);
}

void TestTextFile::editedText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("new document: UTF-8, LF") << QByteArray() << QStringLiteral("ä\nb") << QByteArray("\xc3\xa4\nb");
    QTest::newRow("CRLF file gets CRLF for new lines")
        << QByteArray("a\r\n") << QStringLiteral("a\nb\nc") << QByteArray("a\r\nb\r\nc");
    // CR occurs twice and LF once, so the new end after d is CR while the three old ends stay.
    QTest::newRow("mixed file: the most common end for new lines")
        << QByteArray("a\rb\rc\n") << QStringLiteral("a\nb\nc\nd\ne") << QByteArray("a\rb\rc\nd\re");
    // The euro sign has no Latin-1 byte, so the whole text changes over: ä goes from e4 to c3 a4.
    QTest::newRow("Latin-1 file with a character beyond Latin-1 becomes UTF-8")
        << QByteArray("\xe4") << QStringLiteral("ä€") << QByteArray("\xc3\xa4\xe2\x82\xac");
    QTest::newRow("UTF-16 file keeps its BOM")
        << QByteArray("\xfe\xff\0a", 4) << QStringLiteral("ab") << QByteArray("\xfe\xff\0a\0b", 6);
}

void TestTextFile::editedText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, edited);
    QFETCH(QByteArray, saved);

    QString decoded;
    // Empty bytes stand for a document that never came from a file, so the default value is
    // tested, not decode().
    const TextFile file = bytes.isEmpty() ? TextFile() : TextFile::decode(bytes, &decoded);
    QCOMPARE(file.encode(edited), saved);
}

QTEST_APPLESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
