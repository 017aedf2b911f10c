#pragma once

#include <QString>
#include <QStringList>

class KeyList;

// Whom an encryption is for: the ticked keys in row order, then the own key that "Also encrypt
// for me" adds unless it is ticked already. Empty when no key is ticked.
QStringList recipientIds(const KeyList &keyList);
// What the status bar says after that encryption: "Encrypted for Anne Schröder, Jürgen Müller
// and you.", which of those keys nobody certified, and which the key search hides.
QString encryptedForStatus(const KeyList &keyList);
