#pragma once

#include <QByteArray>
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

} // namespace velmora
