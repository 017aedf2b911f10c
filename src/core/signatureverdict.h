#pragma once

#include "cryptcore.h"

#include <QList>
#include <QString>

namespace velmora {

// What a signature check means for the user, worst last: a list of signatures is judged by its worst one.
enum class SignatureKind {
    Good,       // correct, and the key is known to belong to its owner
    Unverified, // correct, but nothing shows whose key it is
    MissingKey, // the signer's key is not in the keyring
    Expired,    // the signer's key or the signature has expired
    Revoked,    // the signer's key was revoked
    Error,      // the engine could not check it
    Bad,        // the text was changed after it was signed
};

struct SignatureVerdict
{
    SignatureKind kind = SignatureKind::Good;
    QString text;
};

SignatureKind signatureKind(const SignatureInfo &signature);
SignatureVerdict signatureVerdict(const SignatureInfo &signature);
// One line per signature; the kind is the worst one's.
SignatureVerdict signatureVerdict(const QList<SignatureInfo> &signatures);
// "good", "unverified", "missing-key", "expired", "revoked", "error", "bad".
QString kindName(SignatureKind kind);

} // namespace velmora
