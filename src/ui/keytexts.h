#pragma once

#include "cryptcore.h"

#include <QDateTime>
#include <QString>

struct KeyInfo;

// How a listed key is named and described to the user; every user id goes through
// velmora::displaySafe.

// "Name <mail>", the key list's row text.
QString keyRowText(const KeyInfo &info);
// Why the key cannot be encrypted to, in a sentence; empty when it can.
QString unusableKeyReason(const KeyInfo &info);
// Fingerprint, expiry and validity, and the reason the key cannot encrypt.
QString keyToolTip(const KeyInfo &info);
// "never" or the date.
QString expiryText(const QDateTime &expires);
QString validityText(int validity);
using velmora::groupedFingerprint;
