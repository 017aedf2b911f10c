#pragma once

#include "armor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The armored blocks of text whose kind is one of kinds ("MESSAGE", "SIGNED MESSAGE" ...).
QList<velmora::ArmorBlock> armorBlocksOf(const QString &text, const QStringList &kinds);
// Whether the block is all there is in text, but for white space around it.
bool isWholeText(const QString &text, const velmora::ArmorBlock &block);

// A stretch of the editor's text.
struct TextRange
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// Where the text that a clear-signed block's signature covers stands in text: the lines between
// its headers and its signature, quoting included.
TextRange signedBodyRange(const QString &text, const velmora::ArmorBlock &block);

// What takes the place of each block of text: its output as text inside the block's own quoting,
// or nothing where the output is empty (the block stays). ranges gets where each block's text
// stands once all are replaced.
QList<QString> blockReplacements(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                 const QList<QByteArray> &outputs, QList<TextRange> &ranges);

// Whether an armored "MESSAGE" block is encrypted (it starts with a session key for a key or a
// password, or with encrypted data) rather than only signed; true where it cannot be read, so
// that decryption says what is wrong with it.
bool isEncryptedMessage(const velmora::ArmorBlock &block);
