#pragma once

#include <QString>
#include <QStringList>

struct KeyInfo;

// What the key list's search compares: lower case, accents dropped ("J\u00fcrgen" reads as "jurgen"),
// "\u00df" as "ss".
QString foldedForSearch(const QString &text);
// Name, e-mail, key id and fingerprint of key, folded; a name or address with umlauts is also
// there spelt out ("mueller" finds "M\u00fcller"). Made once per row, so a keystroke only compares.
QString keySearchText(const KeyInfo &key);
// The folded words of what the user typed; a key id typed as "0x..." without its prefix.
QStringList searchWords(const QString &typed);
// Every word is somewhere in text (made by keySearchText).
bool matchesAllWords(const QString &text, const QStringList &words);
