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
    // The first signer whose key nobody certified: what a user can certify after comparing.
    QString uncertifiedFingerprint;
    // The first signer whose key the keyring lacks: its fingerprint, or key id where the signature
    // carries no fingerprint; what a user can look up.
    QString missingKey;
};

// One signed part of a text: where it stands, and its signatures or why it is not taken as signed.
struct SignedPart
{
    qsizetype start = 0;
    qsizetype length = 0;
    QList<SignatureInfo> signatures;
    // Not empty: the part could not be checked or is not what its signature covers.
    QString problem;
    SignatureKind problemKind = SignatureKind::Error;

    SignatureKind kind() const;
};

SignatureKind signatureKind(const SignatureInfo &signature);
SignatureVerdict signatureVerdict(const SignatureInfo &signature);
// One line per signature; the kind is the worst one's.
SignatureVerdict signatureVerdict(const QList<SignatureInfo> &signatures);
// Where the parts of a verdict are: highlighted in the window, or in a text not shown (the clipboard's).
enum class PartsShown { Highlighted, Elsewhere };
// Each part judged on its own; the kind is the worst part's. Unless one part is the whole text,
// the verdict says that only the highlighted parts (or only the signed blocks) are signed.
SignatureVerdict partsVerdict(const QList<SignedPart> &parts, bool wholeText,
                              PartsShown shown = PartsShown::Highlighted);
// "good", "unverified", "missing-key", "expired", "revoked", "error", "bad".
QString kindName(SignatureKind kind);

} // namespace velmora
