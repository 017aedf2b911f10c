#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace velmora {

// One ASCII-armored OpenPGP block found inside other text.
struct ArmorBlock
{
    // Where the block stands in the text: from its "-----BEGIN" to the end of its last armor line.
    qsizetype start = 0;
    qsizetype length = 0;
    // The block as the engine wants it: quoting, indentation, carriage returns and trailing blanks gone.
    QByteArray cleaned;
    // What follows "-----BEGIN PGP ": "MESSAGE", "SIGNED MESSAGE", "PUBLIC KEY BLOCK" ...
    QString kind;
    // What stood before "-----BEGIN" on its line ("> > ", indentation); lines put in the block's
    // place get it again.
    QString prefix;
};

// The complete armored blocks of text in their order; a block without its end line is left out.
QList<ArmorBlock> findArmorBlocks(const QString &text);
// Whether text holds the start of an armored block at all, complete or not.
bool containsArmorStart(const QString &text);
// text with the given blocks replaced; each replacement's lines after the first get the block's prefix.
QString replaceArmorBlocks(const QString &text, const QList<ArmorBlock> &blocks, const QStringList &replacements);

// Binary OpenPGP data armored piece by piece as it comes, the way GnuPG 2.2 armors it: the begin
// line, an empty line, base64 lines of 64 characters, "=" and the CRC-24 of the data in base64,
// the end line; every line ends in "\n".
class ArmorWriter
{
public:
    // kind: what follows "-----BEGIN PGP " ("MESSAGE").
    explicit ArmorWriter(const char *kind = "MESSAGE") : m_kind(kind) {}

    // Appends the armor of data to out, the begin line before the first data; the last bytes of
    // an incomplete line wait for the next piece or finish().
    void add(QByteArray &out, QByteArrayView data);
    // Appends what is left of the armor: the last line, the checksum and the end line. Nothing
    // when no data came at all.
    void finish(QByteArray &out);
    // Back to before the first piece.
    void reset();
    // At most how much add() with bytes appends; finish() appends at most finishSize more.
    static qint64 addedSize(qint64 bytes);
    static constexpr qint64 finishSize = 96;

private:
    char *begin(QByteArray &out, qsizetype room);

    const char *m_kind;
    quint32 m_crc = 0;
    bool m_started = false;
    // Bytes of an incomplete group of three, and characters in the current line.
    unsigned char m_pending[3] = {};
    int m_pendingCount = 0;
    int m_column = 0;
};

// Mends armors as they stream past. An armor needs no checksum, and data of a multiple of three
// bytes needs no padding; with neither, the engine reads the armor's end line as more data. Such
// an armor gets its checksum line before its end line; everything else passes as it is.
class ArmorMender
{
public:
    // data, appended to out as far as its lines are complete; the rest waits for its line's end.
    void feed(QByteArrayView data, QByteArray &out);
    // The end of the input: what is left, appended to out.
    void finish(QByteArray &out);

private:
    void takeLine(QByteArrayView line, QByteArray &out);
    void beginArmor(QByteArrayView line);

    enum class State { Outside, ClearText, Header, Body };
    State m_state = State::Outside;
    QByteArray m_line;
    // Within a line too long for an armor's: it is passed on as it comes.
    bool m_passing = false;
    quint32 m_crc = 0;
    quint32 m_bits = 0;
    int m_bitCount = 0;
    int m_sextets = 0;
    qint64 m_bytes = 0;
    // Padding, a checksum, or what is not base64: the armor is left as it is.
    bool m_leave = false;
};

// The checksum line of an armor: "=" and the CRC-24 of its data, in base64.
QByteArray armorChecksumLine(QByteArrayView data);
// input with the checksum each of its armors lacks (see ArmorMender).
QByteArray withArmorChecksums(const QByteArray &input);

} // namespace velmora
