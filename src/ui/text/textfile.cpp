/*
 * Reads a file's bytes into text with "\n" line ends and writes such text back in the file's own
 * form. Decoding settles the encoding first, by byte-order mark or by trying UTF-8, and then
 * replaces and records the line ends. Last it encodes its own result and compares that with the
 * input to learn whether the file survives a round trip, so encoding and line ends must be final
 * before that step. Encoding reads these fields and changes none.
 */
#include "textfile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace {

const QByteArray utf8Bom("\xef\xbb\xbf");
const QByteArray utf16LeBom("\xff\xfe");
const QByteArray utf16BeBom("\xfe\xff");

QByteArray bomOf(TextFile::Encoding encoding)
{
    switch (encoding) {
    case TextFile::Encoding::Utf8Bom:
        return utf8Bom;
    case TextFile::Encoding::Utf16LeBom:
        return utf16LeBom;
    case TextFile::Encoding::Utf16BeBom:
        return utf16BeBom;
    case TextFile::Encoding::Utf8:
    case TextFile::Encoding::Latin1:
        break;
    }
    return QByteArray();
}

QStringConverter::Encoding converterOf(TextFile::Encoding encoding)
{
    switch (encoding) {
    case TextFile::Encoding::Utf16LeBom:
        return QStringConverter::Utf16LE;
    case TextFile::Encoding::Utf16BeBom:
        return QStringConverter::Utf16BE;
    case TextFile::Encoding::Latin1:
        return QStringConverter::Latin1;
    case TextFile::Encoding::Utf8:
    case TextFile::Encoding::Utf8Bom:
        break;
    }
    return QStringConverter::Utf8;
}

QByteArray encodeAs(TextFile::Encoding encoding, const QString &text)
{
    // Without the WriteBom flag the encoder writes no mark itself, so it is put in front here, and
    // just once.
    QStringEncoder encoder(converterOf(encoding), QStringConverter::Flag::Stateless);
    return bomOf(encoding) + QByteArray(encoder.encode(text));
}

bool fitsLatin1(const QString &text)
{
    // This looks at UTF-16 units; characters beyond U+FFFF fail as well, since their surrogates
    // lie far above 0xff.
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

QString lineEndText(TextFile::LineEnd end)
{
    switch (end) {
    case TextFile::LineEnd::CrLf:
        return QStringLiteral("\r\n");
    case TextFile::LineEnd::Cr:
        return QStringLiteral("\r");
    case TextFile::LineEnd::ParagraphSeparator:
        return QString(QChar::ParagraphSeparator);
    case TextFile::LineEnd::Lf:
        break;
    }
    return QStringLiteral("\n");
}

// Characters that the editor drops or turns into something else: zero bytes and its frame marks.
bool editorKeeps(QChar c)
{
    return c != QChar::Null && c.unicode() != 0xfdd0 && c.unicode() != 0xfdd1;
}

} // namespace

TextFile TextFile::decode(const QByteArray &bytes, QString *text)
{
    TextFile file;
    QString decoded;
    if (bytes.startsWith(utf16LeBom) || bytes.startsWith(utf16BeBom)) {
        file.m_encoding = bytes.startsWith(utf16LeBom) ? Encoding::Utf16LeBom : Encoding::Utf16BeBom;
        QStringDecoder decoder(converterOf(file.m_encoding), QStringConverter::Flag::Stateless);
        decoded = decoder.decode(bytes.mid(2));
    } else {
        // A file with the mark stays UTF-8 even when it holds broken bytes; the comparison at the
        // end then makes it unfaithful.
        const bool bom = bytes.startsWith(utf8Bom);
        file.m_encoding = bom ? Encoding::Utf8Bom : Encoding::Utf8;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        decoded = decoder.decode(bom ? bytes.mid(3) : bytes);
        // Text from older programs hardly ever passes as UTF-8; what does not is taken as Latin-1,
        // which maps every byte to a character of its own.
        if (decoder.hasError() && !bom) {
            file.m_encoding = Encoding::Latin1;
            decoded = QString::fromLatin1(bytes);
        }
    }

    // Indexed by the value of LineEnd, so its size must match the number of enumerators.
    std::array<qsizetype, 4> counts{};
    QString lines;
    lines.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded.at(i);
        LineEnd end;
        if (c == QLatin1Char('\n')) {
            end = LineEnd::Lf;
        } else if (c == QLatin1Char('\r')) {
            // "\r\n" is one line end: the "\n" is skipped here, or it would be counted again as an
            // Lf of its own.
            const bool pair = i + 1 < decoded.size() && decoded.at(i + 1) == QLatin1Char('\n');
            end = pair ? LineEnd::CrLf : LineEnd::Cr;
            i += pair ? 1 : 0;
        } else if (c == QChar::ParagraphSeparator) {
            end = LineEnd::ParagraphSeparator;
        } else {
            // The round trip at the end cannot notice these characters, because they get lost only
            // in the editor; hence the separate check.
            file.m_faithful = file.m_faithful && editorKeeps(c);
            lines.append(c);
            continue;
        }
        lines.append(QLatin1Char('\n'));
        file.m_lineEnds.push_back(end);
        ++counts[size_t(end)];
    }

    // "a\r\nb\r\nc\n" counts 1 Lf and 2 CrLf, so m_lineEnd becomes CrLf, and the list of 3 is kept
    // because 3 is not 2. On a tie the earlier enumerator wins. A file without line ends keeps the
    // default Lf and an empty list.
    const auto most = std::max_element(counts.begin(), counts.end());
    if (*most > 0)
        file.m_lineEnd = LineEnd(most - counts.begin());
    if (qsizetype(file.m_lineEnds.size()) == *most)
        file.m_lineEnds.clear();
    // Broken sequences came in as replacement characters: they would be written back as such.
    file.m_faithful = file.m_faithful && file.encode(lines) == bytes;
    *text = lines;
    return file;
}

bool TextFile::canEncode(const QString &text) const
{
    return m_encoding != Encoding::Latin1 || fitsLatin1(text);
}

// A Latin-1 file whose text gained, say, U+20AC comes out as UTF-8 without a mark, while
// m_encoding still says Latin1; canEncode() tells beforehand.
QByteArray TextFile::encode(const QString &text) const
{
    QString withEnds;
    if (m_lineEnds.empty() && m_lineEnd == LineEnd::Lf) {
        withEnds = text;
    } else {
        withEnds.reserve(text.size() + text.size() / 16);
        size_t line = 0;
        for (QChar c : text) {
            if (c != QLatin1Char('\n')) {
                withEnds.append(c);
                continue;
            }
            // Recorded ends go by position: the n-th "\n" of the text gets the n-th entry,
            // whichever line that was in the file.
            withEnds.append(lineEndText(line < m_lineEnds.size() ? m_lineEnds[line] : m_lineEnd));
            ++line;
        }
    }
    // A character typed into a Latin-1 file that Latin-1 cannot hold must not be lost.
    if (m_encoding == Encoding::Latin1 && !fitsLatin1(withEnds))
        return encodeAs(Encoding::Utf8, withEnds);
    return encodeAs(m_encoding, withEnds);
}
