#pragma once

#include "cryptcore.h"

#include <QDateTime>
#include <QString>

struct KeyInfo;

// How a listed key is named and described to the user; every user id goes through
// velmora::displaySafe.

// "Name <mail>", the key list's row text.
QString keyRowText(const KeyInfo &info);
// The same, to go into a sentence: isolated for direction, so that a right-to-left layout shows
// it whole.
QString keySentenceName(const KeyInfo &info);
// Why the key cannot be encrypted to, in a sentence; empty when it can.
QString unusableKeyReason(const KeyInfo &info);
// Fingerprint, expiry and validity, and the reason the key cannot encrypt.
QString keyToolTip(const KeyInfo &info, const QDateTime &now = QDateTime::currentDateTimeUtc());
// Someone else's key that nobody the keyring trusts has certified: encrypting to it or trusting
// its signatures needs a comparison of its fingerprint first.
bool isUncertified(const KeyInfo &info);
// Why such a key is marked in the list.
QString uncertifiedReason();
// Whether a key's expiry calls for a warning: an own key that expires within 30 days or has
// expired, another's key that expires within 30 days. Revoked keys need none.
enum class ExpiryWarning { None, Soon, Expired };
ExpiryWarning expiryWarning(const KeyInfo &info, const QDateTime &now = QDateTime::currentDateTimeUtc());
// The tooltip line for the warning; empty for none.
QString expiryWarningText(const KeyInfo &info, const QDateTime &now = QDateTime::currentDateTimeUtc());
// The row as a screen reader says it: the user id, then what the row's marks show, in words
// ("Bob Peer <bob@example.org>, not certified, expires in 10 days").
QString keySpokenText(const KeyInfo &info, const QDateTime &now = QDateTime::currentDateTimeUtc());
// "never" or the date.
QString expiryText(const QDateTime &expires);
QString validityText(int validity);
using velmora::groupedFingerprint;
