/*
 * Turns raw bytes into text for display, and tells binary data from text. The choice between UTF-8
 * and Latin-1 comes from counting well-formed and broken sequences over the bytes up to the first
 * zero byte, so what follows that byte has no influence on it.
 */
#include "textbytes.h"

#include <QStringDecoder>

namespace {

// Counts well-formed and broken UTF-8 sequences among the non-ASCII bytes.
void countUtf8(const QByteArray &bytes, qsizetype &valid, qsizetype &invalid)
{
    valid = invalid = 0;
    const auto at = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int tail = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            tail = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            tail = 2;
            // The first tail byte has a narrower range after some leads: this rejects overlong
            // forms (0xe0, 0xf0), surrogates (0xed) and values past U+10FFFF (0xf4).
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            tail = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        // A sequence cut off by the end of the bytes counts as broken.
        bool ok = tail > 0 && i + tail < bytes.size();
        for (int k = 1; ok && k <= tail; ++k) {
            const unsigned char b = at(i + k);
            ok = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xbf);
        }
        if (ok) {
            ++valid;
            i += tail + 1;
        } else {
            // Only one byte is skipped, so a good sequence starting right after a broken lead is
            // still counted.
            ++invalid;
            ++i;
        }
    }
}

// UTF-8, with broken bytes marked, unless the bytes do not look like UTF-8 at all: Latin-1 text
// from older programs hardly ever holds a well-formed multi-byte sequence.
QString decodeText(const QByteArray &bytes, bool *marked)
{
    qsizetype valid = 0, invalid = 0;
    countUtf8(bytes, valid, invalid);
    *marked = false;
    // A lone 0xe9 in ASCII text gives 0 valid and 1 invalid, hence Latin-1; with one good sequence
    // beside it the counts tie and the text stays UTF-8, marked.
    if (invalid > 0 && valid < invalid)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    *marked = invalid > 0;
    return text;
}

} // namespace

bool holdsBinary(const QByteArray &bytes)
{
    // Bytes from 0x80 up do not count as binary, as they occur in UTF-8 and Latin-1 text; a zero
    // byte does.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r' && b != 0x1b)
            return true;
        if (b == 0x7f)
            return true;
    }
    return false;
}

QString textFromBytes(const QByteArray &bytes, bool *marked)
{
    const qsizetype zero = bytes.indexOf('\0');
    return decodeText(zero < 0 ? bytes : bytes.left(zero), marked);
}
