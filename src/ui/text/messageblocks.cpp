/*
 * Handles the armored blocks that velmora::findArmorBlocks finds in the editor's text: picks them
 * by kind, locates the signed lines inside one, and works out what decrypted output puts in their
 * place. Nothing here changes the text; callers get strings and ranges. A block's start and length
 * are offsets into the text it was found in, so pass that same text along with it.
 */
#include "messageblocks.h"

#include "textbytes.h"

QList<velmora::ArmorBlock> armorBlocksOf(const QString &text, const QStringList &kinds)
{
    QList<velmora::ArmorBlock> found;
    for (const velmora::ArmorBlock &block : velmora::findArmorBlocks(text)) {
        if (kinds.contains(block.kind))
            found.append(block);
    }
    return found;
}

bool isWholeText(const QString &text, const velmora::ArmorBlock &block)
{
    return text.left(block.start).trimmed().isEmpty() && text.mid(block.start + block.length).trimmed().isEmpty();
}

TextRange signedBodyRange(const QString &text, const velmora::ArmorBlock &block)
{
    // With the block at 0, a 34-character first line, "Hash: SHA256", a blank line, "hi" and then
    // the signature, the breaks stand at 34, 47, 48 and 51. The blank line ends at 48, so the body
    // is start 49, length 2, without the break before the signature. Where no blank line is found,
    // the range is empty and stands at the block's end.
    const qsizetype end = block.start + block.length;
    const auto isQuoting = [](QChar c) {
        return c == QLatin1Char('>') || c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
    };
    // The headers end with the first line that is empty but for its quoting.
    qsizetype bodyStart = end;
    for (qsizetype line = text.indexOf(QLatin1Char('\n'), block.start); line >= 0 && line < end;) {
        const qsizetype next = text.indexOf(QLatin1Char('\n'), line + 1);
        const qsizetype lineEnd = next < 0 || next > end ? end : next;
        bool empty = true;
        for (qsizetype i = line + 1; i < lineEnd && empty; ++i)
            empty = isQuoting(text.at(i));
        if (empty) {
            bodyStart = qMin(lineEnd + 1, end);
            break;
        }
        line = next;
    }
    // Searched from the back, so that the same words inside the signed text are passed over. The
    // break before it is looked up, not assumed one character back, because quoting may stand in
    // between.
    const qsizetype signature = text.lastIndexOf(QLatin1String("-----BEGIN PGP SIGNATURE-----"), end - 1);
    qsizetype bodyEnd = signature < bodyStart ? bodyStart : text.lastIndexOf(QLatin1Char('\n'), signature);
    // With nothing signed, the break found is the blank line's own, one before bodyStart; without
    // this the length would be -1.
    if (bodyEnd < bodyStart)
        bodyEnd = bodyStart;
    return TextRange{bodyStart, bodyEnd - bodyStart};
}

QList<QString> blockReplacements(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                 const QList<QByteArray> &outputs, QList<TextRange> &ranges)
{
    QList<QString> replacements;
    ranges.clear();
    // How far the replacements so far have moved what follows; blocks must come in text order. If
    // a block of 100 characters at 0 becomes 10, shift is -90, and a block at 150 gets a range
    // starting at 60.
    qsizetype shift = 0;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const velmora::ArmorBlock &block = blocks.at(i);
        bool marked = false;
        const QString plain = i < outputs.size() ? textFromBytes(outputs.at(i), &marked) : QString();
        QString replacement;
        if (!plain.isEmpty())
            replacement = velmora::replaceArmorBlocks(
                text.mid(block.start, block.length),
                {velmora::ArmorBlock{0, block.length, {}, block.kind, block.prefix}}, {plain});
        replacements.append(replacement);
        const qsizetype length = plain.isEmpty() ? block.length : replacement.size();
        ranges.append(TextRange{block.start + shift, length});
        shift += length - block.length;
    }
    return replacements;
}

bool isEncryptedMessage(const velmora::ArmorBlock &block)
{
    // The first line of base64 after the header lines' blank line holds the first packet's tag.
    const QList<QByteArray> lines = block.cleaned.split('\n');
    qsizetype body = lines.indexOf(QByteArray());
    if (body < 0 || body + 1 >= lines.size())
        return true;
    const QByteArray first = QByteArray::fromBase64(lines.at(body + 1));
    if (first.isEmpty())
        return true;
    const auto header = static_cast<unsigned char>(first.at(0));
    if (!(header & 0x80))
        return true;
    // Bit 6 tells the two header formats apart: 0xd2 has it and gives tag 18, 0x85 has not and
    // gives 1. Both count as encrypted, while 0xa3 gives 8 and does not.
    const int tag = (header & 0x40) ? (header & 0x3f) : ((header >> 2) & 0x0f);
    // Session keys for a public key or a password; encrypted data without them (old, integrity
    // protected, AEAD).
    return tag == 1 || tag == 3 || tag == 9 || tag == 18 || tag == 20;
}
