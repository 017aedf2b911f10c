#include "armor.h"

#include <QHash>

#include <QStringList>

#include <cstring>

namespace velmora {

namespace {

struct Line
{
    qsizetype start = 0;
    qsizetype end = 0; // before the line end
};

QList<Line> splitLines(const QString &text)
{
    QList<Line> lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        Line line;
        line.start = start;
        line.end = nl < 0 ? text.size() : nl;
        lines.append(line);
        if (nl < 0)
            break;
        start = nl + 1;
    }
    return lines;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

QStringView trimmedEnd(QStringView line)
{
    qsizetype size = line.size();
    while (size > 0 && isBlank(line.at(size - 1)))
        --size;
    return line.left(size);
}

// The quoting of the begin line: how many ">" and how much indentation after them.
struct Quoting
{
    int depth = 0;
    qsizetype indent = 0;
};

Quoting quotingOf(QStringView prefix)
{
    Quoting q;
    qsizetype afterLast = 0;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (prefix.at(i) == QLatin1Char('>')) {
            ++q.depth;
            afterLast = i + 1;
        }
    }
    q.indent = prefix.size() - afterLast;
    // The one blank a mail program puts after its ">" belongs to the quoting, not to the text.
    if (q.depth > 0 && q.indent > 0)
        --q.indent;
    return q;
}

// The line without the quoting of its block; false when the line is not quoted as deeply.
bool unquote(QStringView line, const Quoting &q, QStringView &rest)
{
    qsizetype i = 0;
    for (int level = 0; level < q.depth; ++level) {
        while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
            ++i;
        if (i >= line.size() || line.at(i) != QLatin1Char('>'))
            return false;
        ++i;
    }
    if (q.depth > 0 && i < line.size() && line.at(i) == QLatin1Char(' '))
        ++i;
    for (qsizetype n = 0;
         n < q.indent && i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')); ++n)
        ++i;
    rest = line.mid(i);
    return true;
}

// "[\t >]*-----BEGIN PGP [A-Z ]+-----": the quoting before the begin line and the block's kind.
bool matchBegin(QStringView line, qsizetype &prefixLength, QStringView &kind)
{
    const QLatin1String mark("-----BEGIN PGP ");
    const QLatin1String dashes("-----");
    qsizetype i = 0;
    while (i < line.size() &&
           (line.at(i) == QLatin1Char('\t') || line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('>')))
        ++i;
    const QStringView rest = line.mid(i);
    if (!rest.startsWith(mark) || !rest.endsWith(dashes) || rest.size() <= mark.size() + dashes.size())
        return false;
    kind = rest.mid(mark.size(), rest.size() - mark.size() - dashes.size());
    for (const QChar c : kind) {
        if (!(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) && c != QLatin1Char(' '))
            return false;
    }
    prefixLength = i;
    return true;
}

// Armor lines are ASCII but for a header's text now and then: those go through the encoder.
void appendUtf8(QByteArray &bytes, QStringView line)
{
    const qsizetype at = bytes.size();
    bytes.resize(at + line.size());
    char *out = bytes.data() + at;
    char16_t all = 0;
    for (const QChar c : line) {
        all |= c.unicode();
        *out++ = char(c.unicode());
    }
    if (all >= 0x80) {
        bytes.truncate(at);
        bytes += line.toUtf8();
    }
}

} // namespace

bool containsArmorStart(const QString &text)
{
    return text.contains(QLatin1String("-----BEGIN PGP "));
}

QList<ArmorBlock> findArmorBlocks(const QString &text)
{
    QList<ArmorBlock> blocks;
    const QList<Line> lines = splitLines(text);
    const QLatin1String beginMark("-----BEGIN PGP ");
    QHash<qint64, qsizetype> signedFailsUntil;
    for (qsizetype first = 0; first < lines.size(); ++first) {
        const QStringView beginLine =
            trimmedEnd(QStringView(text).mid(lines.at(first).start, lines.at(first).end - lines.at(first).start));
        qsizetype prefixLength = 0;
        QStringView kind;
        if (!matchBegin(beginLine, prefixLength, kind))
            continue;
        // Nothing is copied until a block is found: the text may hold a begin line on every line.
        const Quoting quoting = quotingOf(beginLine.left(prefixLength));
        const bool clearSigned = kind == QLatin1String("SIGNED MESSAGE");
        // A clear-signed text ends with the armor of its signature.
        const QStringView endKind = clearSigned ? QStringView(u"SIGNATURE") : kind;
        const auto isEndLine = [endKind](QStringView rest) {
            const QLatin1String endMark("-----END PGP ");
            return rest.size() == endMark.size() + endKind.size() + 5 && rest.startsWith(endMark) &&
                   rest.endsWith(QLatin1String("-----")) && rest.mid(endMark.size(), endKind.size()) == endKind;
        };

        // A clear-signed text that failed to end before stop fails for every later clear-signed
        // begin line of the same quoting before stop as well: the same lines, the same end line.
        const qint64 quotingKey = (qint64(quoting.depth) << 32) | qint64(quoting.indent);
        if (clearSigned && signedFailsUntil.value(quotingKey, -1) > first)
            continue;
        qsizetype last = -1;
        qsizetype stop = lines.size();
        for (qsizetype i = first + 1; i < lines.size(); ++i) {
            QStringView rest;
            const QStringView raw = QStringView(text).mid(lines.at(i).start, lines.at(i).end - lines.at(i).start);
            if (!unquote(trimmedEnd(raw), quoting, rest)) {
                stop = i;
                break;
            }
            if (isEndLine(rest)) {
                last = i;
                break;
            }
            // Another begin line ends the candidate: searching on from every unterminated begin
            // line to the end of the text would take time quadratic in its length. A clear-signed
            // text keeps its signature's, and one nested in it, for the check to judge.
            if (rest.startsWith(beginMark) &&
                !(clearSigned && (rest == QLatin1String("-----BEGIN PGP SIGNATURE-----") ||
                                  rest == QLatin1String("-----BEGIN PGP SIGNED MESSAGE-----")))) {
                stop = i;
                break;
            }
        }
        if (last < 0) {
            if (clearSigned)
                signedFailsUntil.insert(quotingKey, stop);
            continue;
        }
        ArmorBlock block;
        block.kind = kind.toString();
        block.prefix = beginLine.left(prefixLength).toString();
        block.start = lines.at(first).start + prefixLength;
        QByteArray cleaned = "-----BEGIN PGP " + block.kind.toUtf8() + "-----\n";
        cleaned.reserve(cleaned.size() + lines.at(last).end - lines.at(first + 1).start + 1);
        for (qsizetype i = first + 1; i <= last; ++i) {
            QStringView rest;
            const QStringView raw = QStringView(text).mid(lines.at(i).start, lines.at(i).end - lines.at(i).start);
            (void)unquote(trimmedEnd(raw), quoting, rest);
            appendUtf8(cleaned, rest);
            cleaned += '\n';
        }
        block.length =
            lines.at(last).start +
            trimmedEnd(QStringView(text).mid(lines.at(last).start, lines.at(last).end - lines.at(last).start)).size() -
            block.start;
        block.cleaned = std::move(cleaned);
        blocks.append(block);
        first = last;
    }
    return blocks;
}

QString replaceArmorBlocks(const QString &text, const QList<ArmorBlock> &blocks, const QStringList &replacements)
{
    QString result;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < blocks.size() && i < replacements.size(); ++i) {
        const ArmorBlock &block = blocks.at(i);
        result += QStringView(text).mid(pos, block.start - pos);
        QString replacement = replacements.at(i);
        // The block's own line end follows it.
        if (replacement.endsWith(QLatin1Char('\n')))
            replacement.chop(1);
        if (!block.prefix.isEmpty())
            replacement.replace(QLatin1Char('\n'), QLatin1Char('\n') + block.prefix);
        result += replacement;
        pos = block.start + block.length;
    }
    result += QStringView(text).mid(pos);
    return result;
}

namespace {

// Longer than any armor line: such a line is passed on without being held.
constexpr qsizetype longestArmorLine = 64 * 1024;

// CRC-24 of OpenPGP's armor. The register sits in the top three bytes of 32 bits, so that eight
// bytes at a time go through eight tables: a message of megabytes is armored as it streams past.
struct Crc24Tables
{
    quint32 table[8][256];
};

constexpr Crc24Tables makeCrc24Tables()
{
    Crc24Tables tables{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 crc = n << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x864cfb00u : crc << 1;
        tables.table[0][n] = crc;
    }
    for (int k = 1; k < 8; ++k) {
        for (quint32 n = 0; n < 256; ++n) {
            const quint32 previous = tables.table[k - 1][n];
            tables.table[k][n] = (previous << 8) ^ tables.table[0][previous >> 24];
        }
    }
    return tables;
}

constexpr Crc24Tables crc24 = makeCrc24Tables();
constexpr quint32 crc24Start = 0xb704ceu << 8;

quint32 crc24Update(quint32 crc, const unsigned char *p, qsizetype n)
{
    const auto &t = crc24.table;
    for (; n >= 8; p += 8, n -= 8) {
        const quint32 high = crc ^ (quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
        crc = t[7][high >> 24] ^ t[6][(high >> 16) & 0xff] ^ t[5][(high >> 8) & 0xff] ^ t[4][high & 0xff] ^ t[3][p[4]] ^
              t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; ++p, --n)
        crc = (crc << 8) ^ t[0][(crc >> 24) ^ *p];
    return crc;
}

// The checksum line of a register crc24Update() left, without its line end.
QByteArray checksumOf(quint32 crc)
{
    const char bytes[3] = {char(crc >> 24), char(crc >> 16), char(crc >> 8)};
    return '=' + QByteArray(bytes, 3).toBase64();
}

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

QByteArrayView withoutLineEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.chop(1);
    return line;
}

} // namespace

void ArmorMender::feed(QByteArrayView data, QByteArray &out)
{
    while (!data.isEmpty()) {
        const qsizetype nl = data.indexOf('\n');
        const QByteArrayView piece = nl < 0 ? data : data.first(nl + 1);
        data = data.sliced(piece.size());
        if (m_passing) {
            out += piece;
            m_passing = nl < 0;
            continue;
        }
        if (m_line.size() + piece.size() > longestArmorLine) {
            // No armor line: in an armor's data it spoils the armor.
            if (m_state == State::Body)
                m_leave = true;
            out += m_line;
            out += piece;
            m_line.clear();
            m_passing = nl < 0;
            continue;
        }
        if (nl < 0) {
            m_line += piece;
        } else if (m_line.isEmpty()) {
            takeLine(piece, out);
        } else {
            m_line += piece;
            takeLine(m_line, out);
            m_line.clear();
        }
    }
}

void ArmorMender::finish(QByteArray &out)
{
    if (!m_line.isEmpty())
        takeLine(m_line, out);
    m_line.clear();
    m_passing = false;
    m_state = State::Outside;
}

void ArmorMender::beginArmor(QByteArrayView line)
{
    m_state = line == "-----BEGIN PGP SIGNED MESSAGE-----" ? State::ClearText : State::Header;
    m_crc = crc24Start;
    m_bits = 0;
    m_bitCount = 0;
    m_sextets = 0;
    m_bytes = 0;
    m_leave = false;
}

void ArmorMender::takeLine(QByteArrayView line, QByteArray &out)
{
    const QByteArrayView text = withoutLineEnd(line);
    // A clear-signed text's own lines that start with a dash are escaped: any begin line starts an armor.
    if (text.startsWith("-----BEGIN PGP ")) {
        beginArmor(text);
    } else if (m_state == State::Header) {
        if (text.isEmpty())
            m_state = State::Body;
    } else if (m_state == State::Body) {
        if (text.startsWith("-----END PGP ")) {
            if (!m_leave && m_bytes > 0 && m_sextets % 4 != 1) {
                out += checksumOf(m_crc);
                out += line.endsWith("\r\n") ? "\r\n" : "\n";
            }
            m_state = State::Outside;
        } else if (!m_leave) {
            for (const char c : text) {
                const int value = base64Value(c);
                if (value < 0) {
                    m_leave = true;
                    break;
                }
                m_bits = (m_bits << 6) | quint32(value);
                m_bitCount += 6;
                ++m_sextets;
                if (m_bitCount >= 8) {
                    m_bitCount -= 8;
                    const auto byte = quint8(m_bits >> m_bitCount);
                    m_crc = crc24Update(m_crc, &byte, 1);
                    ++m_bytes;
                }
            }
        }
    }
    out += line;
}

QByteArray armorChecksumLine(QByteArrayView data)
{
    return checksumOf(crc24Update(crc24Start, reinterpret_cast<const unsigned char *>(data.data()), data.size()));
}

QByteArray withArmorChecksums(const QByteArray &input)
{
    if (!input.contains("-----END PGP "))
        return input;
    ArmorMender mender;
    QByteArray out;
    out.reserve(input.size() + 64);
    mender.feed(input, out);
    mender.finish(out);
    return out;
}

namespace {

const char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

char *quad(char *o, unsigned char a, unsigned char b, unsigned char c)
{
    o[0] = base64Digits[a >> 2];
    o[1] = base64Digits[((a & 0x03) << 4) | (b >> 4)];
    o[2] = base64Digits[((b & 0x0f) << 2) | (c >> 6)];
    o[3] = base64Digits[c & 0x3f];
    return o + 4;
}

constexpr int lineLength = 64;

} // namespace

qint64 ArmorWriter::addedSize(qint64 bytes)
{
    // The begin line, and a group more than the bytes make for those kept from before.
    const qint64 characters = (bytes / 3 + 2) * 4;
    return 64 + characters + characters / lineLength + 1;
}

char *ArmorWriter::begin(QByteArray &out, qsizetype room)
{
    const qsizetype at = out.size();
    QByteArray header;
    if (!m_started) {
        header = QByteArray("-----BEGIN PGP ") + m_kind + "-----\n\n";
        m_started = true;
        m_crc = crc24Start;
    }
    out.resize(at + room);
    char *o = out.data() + at;
    std::memcpy(o, header.constData(), size_t(header.size()));
    return o + header.size();
}

void ArmorWriter::add(QByteArray &out, QByteArrayView data)
{
    if (data.isEmpty())
        return;
    const auto *p = reinterpret_cast<const unsigned char *>(data.data());
    qsizetype n = data.size();
    char *o = begin(out, qsizetype(addedSize(n)));
    m_crc = crc24Update(m_crc, p, n);
    const auto endGroup = [this](char *at) {
        m_column += 4;
        if (m_column == lineLength) {
            *at++ = '\n';
            m_column = 0;
        }
        return at;
    };
    while (m_pendingCount > 0 && m_pendingCount < 3 && n > 0) {
        m_pending[m_pendingCount++] = *p++;
        --n;
    }
    if (m_pendingCount == 3) {
        o = endGroup(quad(o, m_pending[0], m_pending[1], m_pending[2]));
        m_pendingCount = 0;
    }
    while (n >= 3) {
        if (m_column == 0 && n >= lineLength / 4 * 3) {
            for (int i = 0; i < lineLength / 4; ++i, p += 3)
                o = quad(o, p[0], p[1], p[2]);
            *o++ = '\n';
            n -= lineLength / 4 * 3;
            continue;
        }
        o = endGroup(quad(o, p[0], p[1], p[2]));
        p += 3;
        n -= 3;
    }
    while (n > 0) {
        m_pending[m_pendingCount++] = *p++;
        --n;
    }
    out.truncate(o - out.constData());
}

void ArmorWriter::finish(QByteArray &out)
{
    if (!m_started)
        return;
    char tail[16];
    char *o = tail;
    // The last group padded with "=" as base64 pads it, on the last line when it has room.
    if (m_pendingCount > 0) {
        const unsigned char a = m_pending[0];
        const unsigned char b = m_pendingCount > 1 ? m_pending[1] : 0;
        o = quad(o, a, b, 0);
        o[-1] = '=';
        if (m_pendingCount == 1)
            o[-2] = '=';
        m_column += 4;
        if (m_column == lineLength) {
            *o++ = '\n';
            m_column = 0;
        }
    }
    if (m_column > 0)
        *o++ = '\n';
    out.append(tail, o - tail);
    out.append(checksumOf(m_crc)).append('\n');
    out.append("-----END PGP ").append(m_kind).append("-----\n");
    reset();
}

void ArmorWriter::reset()
{
    m_crc = 0;
    m_started = false;
    m_pendingCount = 0;
    m_column = 0;
}

} // namespace velmora
