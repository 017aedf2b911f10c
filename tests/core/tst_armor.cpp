/*
 * Tests finding armored blocks in text, replacing them, writing armor from binary data and adding
 * checksum lines that were left out. The slots ending in _data supply the rows for the slot of the
 * same name. Expected values come from separate, simpler means: Qt's base64, a bitwise CRC and
 * gpg's own key files read through TestHome. The writer and the mender keep state between calls,
 * so both are fed the same data in pieces of several sizes and closed with finish before the
 * result is compared.
 */
#include "armor.h"
#include "testhome.h"

#include <QtTest>

using velmora::ArmorBlock;

namespace {

const QString message = QStringLiteral("-----BEGIN PGP MESSAGE-----\n"
                                       "\n"
                                       "hF4DAAAAAAAAAAASAQdAbase64+line/one\n"
                                       "=abcd\n"
                                       "-----END PGP MESSAGE-----\n");

// Every line of text with prefix before it (blank lines get the prefix without its trailing blank, as mail
// programs write them).
QString quoted(const QString &text, const QString &prefix)
{
    // A text ending in a line end splits into one extra empty string, which is dropped here so
    // that no bare prefix follows the last line. With "> ", the text "a\n\nb\n" becomes "> a\n>\n>
    // b\n".
    QStringList lines = text.split(QLatin1Char('\n'));
    const bool finalEnd = text.endsWith(QLatin1Char('\n'));
    if (finalEnd)
        lines.removeLast();
    for (QString &line : lines)
        line = line.isEmpty() ? prefix.trimmed() : prefix + line;
    return lines.join(QLatin1Char('\n')) + (finalEnd ? QStringLiteral("\n") : QString());
}

// The armor's CRC-24, a bit at a time.
quint32 crc24(const QByteArray &data)
{
    // The start value is also the result for empty data.
    quint32 crc = 0xb704ce;
    for (const char byte : data) {
        // The byte goes into the top eight of the 24 bits. The cast to quint8 keeps a byte above
        // 0x7f from being sign-extended into the bits above them.
        crc ^= quint32(quint8(byte)) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            // The shift has moved the top bit to bit 24. The polynomial has that bit set too, so
            // the exclusive or clears it and the value stays within 24 bits.
            if (crc & 0x1000000)
                crc ^= 0x1864cfb;
        }
    }
    return crc & 0xffffff;
}

} // namespace

class TestArmor : public QObject
{
    Q_OBJECT

private slots:
    void findBlocks_data();
    void findBlocks();
    void replaceKeepsSurroundings_data();
    void replaceKeepsSurroundings();
    void writerInPieces_data();
    void writerInPieces();
    void mendedArmors_data();
    void mendedArmors();
};

void TestArmor::findBlocks_data()
{
    // One row is one text; an empty kinds list means that no block may be found, and cleaned is
    // then not looked at.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("cleaned"); // of the first block

    const QString clean = message;
    QTest::newRow("alone") << message << QStringList{QStringLiteral("MESSAGE")} << clean;
    QTest::newRow("text before and after")
        << QStringLiteral("Hello,\nhere it is:\n") + message + QStringLiteral("Bye\n")
        << QStringList{QStringLiteral("MESSAGE")} << clean;
    QTest::newRow("quoted once") << QStringLiteral("You wrote:\n") + quoted(message, QStringLiteral("> "))
                                 << QStringList{QStringLiteral("MESSAGE")} << clean;
    // The armor's blank line comes out as "> >" while the others start with "> > ", so the finder
    // has to accept a prefix that has lost its trailing blank.
    QTest::newRow("quoted twice, spaced") << quoted(quoted(message, QStringLiteral("> ")), QStringLiteral("> "))
                                          << QStringList{QStringLiteral("MESSAGE")} << clean;
    QTest::newRow("quoted three times, packed")
        << quoted(message, QStringLiteral(">>> ")) << QStringList{QStringLiteral("MESSAGE")} << clean;
    // The cleaned block is expected with plain "\n" line ends whatever the text used.
    QTest::newRow("CRLF") << QString(message).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))
                          << QStringList{QStringLiteral("MESSAGE")} << clean;
    QTest::newRow("trailing blanks") << QString(message).replace(QLatin1Char('\n'), QStringLiteral(" \t\n"))
                                     << QStringList{QStringLiteral("MESSAGE")} << clean;
    // The prefix is all blanks, so the armor's blank line stays wholly empty.
    QTest::newRow("indented") << quoted(message, QStringLiteral("    ")) << QStringList{QStringLiteral("MESSAGE")}
                              << clean;
    QTest::newRow("two blocks") << message + QStringLiteral("and\n") + quoted(message, QStringLiteral("> "))
                                << QStringList{QStringLiteral("MESSAGE"), QStringLiteral("MESSAGE")} << clean;
    QTest::newRow("no end line") << QStringLiteral("-----BEGIN PGP MESSAGE-----\n\nabc\n") << QStringList()
                                 << QString();
    QTest::newRow("quoting stops inside") << QStringLiteral("> -----BEGIN PGP MESSAGE-----\n> \n> abc\nmy reply\n"
                                                            "> -----END PGP MESSAGE-----\n")
                                          << QStringList() << QString();
    QTest::newRow("no armor") << QStringLiteral("just text\n") << QStringList() << QString();

    // Lines of a signed text keep what they begin with; only the block's own quoting goes.
    const QString signedText = QStringLiteral("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n"
                                              "> a quote in the signed text\n  indented line\n"
                                              "-----BEGIN PGP SIGNATURE-----\n\niHUEARYIAB0=\n=x1y2\n"
                                              "-----END PGP SIGNATURE-----\n");
    // Quoting turns the text's own "> a quote" into "> > a quote", and just one level may come off
    // again. The signature's begin line belongs to the same block, so there is one kind and not
    // two.
    QTest::newRow("signed text, quoted") << quoted(signedText, QStringLiteral("> "))
                                         << QStringList{QStringLiteral("SIGNED MESSAGE")} << signedText;
    const QString key =
        QStringLiteral("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmDMEZ\n-----END PGP PUBLIC KEY BLOCK-----\n");
    QTest::newRow("key and message") << key + message
                                     << QStringList{QStringLiteral("PUBLIC KEY BLOCK"), QStringLiteral("MESSAGE")}
                                     << key;
    // A begin line without its end stops at the next begin line, which starts a block of its own.
    QTest::newRow("unterminated, then a block")
        << QStringLiteral("-----BEGIN PGP MESSAGE-----\n\nabc\n") + signedText + message
        << QStringList{QStringLiteral("SIGNED MESSAGE"), QStringLiteral("MESSAGE")} << signedText;
    QTest::newRow("unterminated, quoted, then a block")
        << QStringLiteral("> -----BEGIN PGP MESSAGE-----\n> abc\n") + quoted(message, QStringLiteral("> "))
        << QStringList{QStringLiteral("MESSAGE")} << clean;
    // A signed text keeps the begin lines nested in it, for the signature check to judge.
    const QString twoSignatures =
        QString(signedText)
            .replace(QStringLiteral("-----BEGIN PGP SIGNATURE-----\n"),
                     QStringLiteral("-----BEGIN PGP SIGNATURE-----\n-----BEGIN PGP SIGNATURE-----\n"));
    QTest::newRow("two signature begins in a signed text")
        << twoSignatures << QStringList{QStringLiteral("SIGNED MESSAGE")} << twoSignatures;
    // The two begin lines share the single end line of the inner text, and everything from the
    // first begin line on is one block.
    const QString nested = QStringLiteral("-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nurgent\n") + signedText;
    QTest::newRow("signed text nested in one") << nested << QStringList{QStringLiteral("SIGNED MESSAGE")} << nested;
    // Another kind's begin line ends a signed text; a quoted block inside an unended one is found.
    QTest::newRow("quoted block inside an unended one")
        << QStringLiteral("-----BEGIN PGP MESSAGE-----\nabc\n") + quoted(message, QStringLiteral("> ")) + key
        << QStringList{QStringLiteral("MESSAGE"), QStringLiteral("PUBLIC KEY BLOCK")} << clean;
}

void TestArmor::findBlocks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, kinds);
    QFETCH(QString, cleaned);

    const QList<ArmorBlock> blocks = velmora::findArmorBlocks(text);
    QStringList found;
    for (const ArmorBlock &block : blocks)
        found << block.kind;
    QCOMPARE(found, kinds);
    // The kinds have matched by now, so an empty list is what the row wanted, and first() below
    // needs at least one block.
    if (blocks.isEmpty())
        return;
    QCOMPARE(QString::fromUtf8(blocks.first().cleaned), cleaned);
    // Each span runs from "-----BEGIN" to the end of the last armor line, without its line end or blanks.
    for (const ArmorBlock &block : blocks) {
        // start and length count in the text as it was given, quoting included, so a span over
        // several quoted lines still holds the prefixes of all lines but the first.
        const QString stands = text.mid(block.start, block.length);
        QVERIFY(stands.startsWith(QLatin1String("-----BEGIN PGP ") + block.kind));
        QVERIFY(stands.endsWith(QLatin1String("-----")));
        const QString after = text.mid(block.start + block.length);
        QVERIFY(after.isEmpty() || after.at(0).isSpace());
    }
}

void TestArmor::replaceKeepsSurroundings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("surrounded") << QStringLiteral("Hi\n") + message + QStringLiteral("Bye\n")
                                << QStringLiteral("Hi\nline 1\nline 2\nBye\n");
    // The first "> " stands before the span and stays in place; the second line of the replacement
    // has to be given the same prefix.
    QTest::newRow("quoted, reply after") << quoted(message, QStringLiteral("> ")) + QStringLiteral("my reply\n")
                                         << QStringLiteral("> line 1\n> line 2\nmy reply\n");
    QTest::newRow("two blocks") << message + QStringLiteral("--\n") + message
                                << QStringLiteral("line 1\nline 2\n--\nline 1\nline 2\n");
}

void TestArmor::replaceKeepsSurroundings()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QList<ArmorBlock> blocks = velmora::findArmorBlocks(text);
    QStringList plain;
    // There is one replacement for each block, in the same order. Each ends in a line end, as does
    // the armor line it replaces, yet the expected texts have only one there.
    for (qsizetype i = 0; i < blocks.size(); ++i)
        plain << QStringLiteral("line 1\nline 2\n");
    QCOMPARE(velmora::replaceArmorBlocks(text, blocks, plain), expected);
}

void TestArmor::writerInPieces_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("piece"); // the length of each piece given to the writer
    // 48 bytes make one full line of 64 characters, so the sizes lie at and around one and two
    // lines, and 1 to 3 cover each base64 padding. Pieces of 1, 2, 4, 47 and 49 bytes do not
    // divide by three, so the writer has to carry bytes over to the next call.
    for (const int size : {0, 1, 2, 3, 47, 48, 49, 95, 96, 97, 1000, 100000}) {
        for (const int piece : {1, 2, 4, 47, 48, 49, 65536})
            QTest::addRow("%d bytes in pieces of %d", size, piece) << size << piece;
    }
}

// However the engine's output comes in pieces, the armor is the same: lines of 64 characters but
// the last, the checksum of all the data, and nothing at all for no data.
void TestArmor::writerInPieces()
{
    QFETCH(int, size);
    QFETCH(int, piece);
    const QByteArray data = randomBytes(size);
    velmora::ArmorWriter writer;
    QByteArray armor;
    for (qsizetype at = 0; at < data.size(); at += piece) {
        const qsizetype before = armor.size();
        // The last piece may be shorter: 49 bytes in pieces of 48 are added as 48 and 1.
        const qsizetype length = qMin<qsizetype>(piece, data.size() - at);
        writer.add(armor, QByteArrayView(data).sliced(at, length));
        // addedSize is an upper bound for what one call appends, including the begin line and
        // bytes carried over from earlier calls.
        QVERIFY(armor.size() - before <= velmora::ArmorWriter::addedSize(length));
    }
    const qsizetype before = armor.size();
    writer.finish(armor);
    QVERIFY(armor.size() - before <= velmora::ArmorWriter::finishSize);
    // For no data the loop above never calls add, and finish alone must not leave a begin or end
    // line.
    if (size == 0) {
        QVERIFY(armor.isEmpty());
        return;
    }

    // Encoded in one go and then cut: 49 bytes give 68 characters, a line of 64 and one of 4,
    // while 96 bytes give two full lines and no empty third.
    const QByteArray base64 = data.toBase64();
    QByteArray expected = "-----BEGIN PGP MESSAGE-----\n\n";
    for (qsizetype at = 0; at < base64.size(); at += 64)
        expected += base64.mid(at, 64) + '\n';
    const quint32 crc = crc24(data);
    // The checksum is written with its highest byte first. Three bytes make exactly four base64
    // characters, so it has no padding.
    const char crcBytes[3] = {char(crc >> 16), char(crc >> 8), char(crc)};
    // The length is given because the array has no terminating zero and any of its bytes may be
    // zero.
    expected += '=' + QByteArray(crcBytes, 3).toBase64() + '\n';
    expected += "-----END PGP MESSAGE-----\n";
    QCOMPARE(armor, expected);

    // The writer starts over after its end.
    writer.add(armor, QByteArrayView(data).first(1));
    writer.finish(armor);
    QVERIFY(armor.sliced(expected.size()).startsWith("-----BEGIN PGP MESSAGE-----\n\n"));
}

namespace {

// The armor without its checksum line.
QByteArray withoutChecksum(const QByteArray &armor)
{
    // Padding stands only at the end of a base64 line, so a line starting with "=" is the
    // checksum. The empty string after the last line end gets a "\n" as well, which chop takes
    // off: "a\n=b\nc\n" becomes "a\nc\n".
    QByteArray result;
    for (const QByteArray &line : armor.split('\n')) {
        if (!line.startsWith('='))
            result += line + '\n';
    }
    result.chop(1);
    return result;
}

} // namespace

void TestArmor::mendedArmors_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    // gpg's own armors: Carol's and Dave's keys hold a multiple of three bytes, Jürgen's does not.
    const QByteArray carol = TestHome::readData(TestKeys::carolFile);
    const QByteArray dave = TestHome::readData(TestKeys::daveFile);
    const QByteArray juergen = TestHome::readData(TestKeys::juergenFile);
    // The rows below cut and replace by exact text, so they need this end line and a plain "\n"
    // after it.
    QVERIFY(carol.endsWith("-----END PGP PUBLIC KEY BLOCK-----\n"));

    QTest::newRow("checksum left out") << withoutChecksum(carol) << carol;
    QTest::newRow("with its checksum") << carol << carol;
    // Data that ends in padding is expected back unchanged, with no checksum added.
    QTest::newRow("padded, without checksum") << withoutChecksum(juergen) << withoutChecksum(juergen);
    // The padded armor stands between two that are mended, so nothing of one armor's checksum may
    // carry over into the next.
    QTest::newRow("three armors, text around")
        << "Keys:\n" + withoutChecksum(carol) + withoutChecksum(juergen) + withoutChecksum(dave) + "Bye"
        << "Keys:\n" + carol + withoutChecksum(juergen) + dave + "Bye";
    // The end line has to be recognized without a line end, and the checksum still goes before it.
    QTest::newRow("no line end after the end line") << withoutChecksum(carol).chopped(1) << carol.chopped(1);
    QByteArray crlf = carol;
    crlf.replace("\n", "\r\n");
    // The added line has to take the armor's own "\r\n".
    QTest::newRow("CRLF") << withoutChecksum(crlf) << crlf;
    // The text's own lines are not armor data; its signature is.
    const QByteArray text = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nAAAA\n- -----END PGP X\n";
    QByteArray signature = carol;
    // Only the begin and end lines change; the data is the same, so the key's checksum is right
    // for the signature too.
    signature.replace("PUBLIC KEY BLOCK", "SIGNATURE");
    QTest::newRow("clear-signed text") << text + withoutChecksum(signature) << text + signature;
    // The end line is 34 characters and its line end, so 36 also takes the line end of the data
    // line before it. An armor that never ends gets no checksum.
    QTest::newRow("no end line") << withoutChecksum(carol).chopped(36) << withoutChecksum(carol).chopped(36);
    // A dot is not a base64 character, so the armor passes through as it came.
    QTest::newRow("not base64") << withoutChecksum(carol).replace("mDME", "m.ME")
                                << withoutChecksum(carol).replace("mDME", "m.ME");
    // Longer than any armor line: passed on, never held.
    const QByteArray longLine = withoutChecksum(carol).replace("mDME", "mDME" + QByteArray(200000, 'A'));
    // The added letters are whole groups of four, so it is the length of the line and not its
    // characters that keeps this armor from being mended.
    QTest::newRow("a line too long") << longLine << longLine;
    QTest::newRow("no armor") << QByteArray("-----END PGP MESSAGE-----\nplain\n")
                              << QByteArray("-----END PGP MESSAGE-----\nplain\n");
}

// What passes a piece at a time, as a file does, is what the whole text becomes.
void TestArmor::mendedArmors()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(velmora::withArmorChecksums(input), expected);
    // Pieces of 1 split every line and even "\r\n", 7 cuts at changing places, and 4096 holds many
    // lines at once. Each size starts with a new mender.
    for (const qsizetype piece : {1, 7, 4096}) {
        velmora::ArmorMender mender;
        QByteArray out;
        for (qsizetype at = 0; at < input.size(); at += piece)
            mender.feed(QByteArrayView(input).sliced(at, qMin(piece, input.size() - at)), out);
        // finish comes before the comparison because the input may end in the middle of a line, as
        // "Bye" does in one row.
        mender.finish(out);
        QCOMPARE(out, expected);
    }
}

QTEST_GUILESS_MAIN(TestArmor)
#include "tst_armor.moc"
