/*
 * Filters the armor blocks found in a text by kind, and tests whether one block fills it.
 */
#include "messageblocks.h"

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
    // White space around the block, line ends included, does not count.
    return text.left(block.start).trimmed().isEmpty() && text.mid(block.start + block.length).trimmed().isEmpty();
}
