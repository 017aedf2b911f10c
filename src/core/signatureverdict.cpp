/*
 * Sorts the result of a signature check into one of seven kinds and builds the translated sentence
 * shown for it. The work goes up in layers: signatureKind() judges one signature from its status,
 * summary flags and validity, signatureVerdict() adds the sentence, the list overload merges
 * several signatures, and partsVerdict() merges the signed blocks of a text. Merging starts from
 * Good and only moves towards worse kinds, so it depends on the declaration order of
 * SignatureKind. No state is shared between calls.
 */
#include "signatureverdict.h"

#include <QCoreApplication>

namespace velmora {

namespace {

// "Name <mail>" where the keyring knows the signer.
QString signer(const SignatureInfo &signature)
{
    // Names are anyone's to choose: an override character must not turn the fingerprint around.
    const QString name = displaySafe(signature.name);
    const QString email = displaySafe(signature.email);
    // Tested on what displaySafe() returned, not on the raw fields, since that is what gets shown.
    if (name.isEmpty() && email.isEmpty())
        return QCoreApplication::translate("SignatureVerdict", "an unknown signer");
    if (email.isEmpty())
        return name;
    if (name.isEmpty())
        return QLatin1Char('<') + email + QLatin1Char('>');
    return name + QStringLiteral(" <") + email + QLatin1Char('>');
}

// Compares positions in the enum, so a new kind has to be declared at its place in the order of
// badness. Expired (3) against MissingKey (2) gives Expired.
SignatureKind worse(SignatureKind a, SignatureKind b)
{
    return int(a) > int(b) ? a : b;
}

} // namespace

// The first test that matches wins, so their order ranks the findings when several hold: a key
// both revoked and expired is reported as Revoked.
SignatureKind signatureKind(const SignatureInfo &signature)
{
    const gpgme_err_code_t code = gpgme_err_code(signature.status);
    // A red summary alone means Bad, except for a revoked key, which has its own kind further
    // down. The status code for a bad signature has no such exception: with the revoked flag also
    // set, the result is still Bad.
    if (code == GPG_ERR_BAD_SIGNATURE || (signature.summary & GPGME_SIGSUM_RED && code != GPG_ERR_CERT_REVOKED &&
                                          !(signature.summary & GPGME_SIGSUM_KEY_REVOKED)))
        return SignatureKind::Bad;
    if (code == GPG_ERR_NO_PUBKEY || signature.summary & GPGME_SIGSUM_KEY_MISSING)
        return SignatureKind::MissingKey;
    if (code == GPG_ERR_CERT_REVOKED || signature.summary & GPGME_SIGSUM_KEY_REVOKED)
        return SignatureKind::Revoked;
    // The summary flags count even when the status code reports no error.
    if (code == GPG_ERR_KEY_EXPIRED || code == GPG_ERR_SIG_EXPIRED ||
        signature.summary & (GPGME_SIGSUM_KEY_EXPIRED | GPGME_SIGSUM_SIG_EXPIRED))
        return SignatureKind::Expired;
    // Must follow the tests for named codes, which would otherwise all end as Error. Below this
    // line the signature itself is correct and only the trust in its key is open.
    if (code != GPG_ERR_NO_ERROR)
        return SignatureKind::Error;
    // A valid key whose named user id nothing vouches for is no good signature by that name.
    if ((signature.validity == GPGME_VALIDITY_FULL || signature.validity == GPGME_VALIDITY_ULTIMATE) &&
        signature.nameVouched)
        return SignatureKind::Good;
    return SignatureKind::Unverified;
}

SignatureVerdict signatureVerdict(const SignatureInfo &signature)
{
    SignatureVerdict verdict;
    verdict.kind = signatureKind(signature);
    const QString fpr = groupedFingerprint(signature.fingerprint);
    // Without a default, a kind added to the enum but not here would leave the text empty.
    switch (verdict.kind) {
    case SignatureKind::Good:
        // Both values go into one arg() call, which fills the places in a single pass. With
        // chained calls, a signer name containing "%2" would itself be filled in with the
        // fingerprint.
        verdict.text = QCoreApplication::translate("SignatureVerdict", "Good signature by %1, key %2.")
                           .arg(signer(signature), fpr);
        break;
    case SignatureKind::Unverified:
        verdict.text = QCoreApplication::translate(
                           "SignatureVerdict",
                           "The signature by %1 is correct, but nothing shows that the key belongs to that person: "
                           "compare its fingerprint %2 with the one the signer gave you.")
                           .arg(signer(signature), fpr);
        break;
    case SignatureKind::MissingKey:
        verdict.text =
            QCoreApplication::translate(
                "SignatureVerdict", "The signer's key %1 is not in the keyring, so the signature cannot be checked. "
                                    "Import that key (Import Key From File or From Editor) and verify again.")
                .arg(fpr);
        break;
    case SignatureKind::Expired:
        verdict.text =
            QCoreApplication::translate(
                "SignatureVerdict", "The signature by %1 was made with a key or signature that has expired, key %2.")
                .arg(signer(signature), fpr);
        break;
    case SignatureKind::Revoked:
        verdict.text =
            QCoreApplication::translate("SignatureVerdict",
                                        "The signature by %1 was made with a revoked key: do not trust it. Key %2.")
                .arg(signer(signature), fpr);
        break;
    case SignatureKind::Error:
        verdict.text =
            QCoreApplication::translate("SignatureVerdict", "The signature by %1, key %2, could not be checked: %3.")
                .arg(signer(signature), fpr, errorString(signature.status));
        break;
    case SignatureKind::Bad:
        verdict.text = QCoreApplication::translate(
                           "SignatureVerdict",
                           "BAD signature by %1, key %2: the text was changed after it was signed. Do not trust it.")
                           .arg(signer(signature), fpr);
        break;
    }
    if (signature.created.isValid() && verdict.kind != SignatureKind::MissingKey)
        verdict.text +=
            QLatin1Char(' ') + QCoreApplication::translate("SignatureVerdict", "(signed on %1)")
                                   .arg(signature.created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // The fields carry the fingerprint as it came, while the sentence has the grouped form.
    if (verdict.kind == SignatureKind::Unverified)
        verdict.uncertifiedFingerprint = signature.fingerprint;
    if (verdict.kind == SignatureKind::MissingKey)
        verdict.missingKey = signature.fingerprint;
    return verdict;
}

// An empty list gives Good with no text, so SignedPart::kind() and partsVerdict() test for that
// before calling.
SignatureVerdict signatureVerdict(const QList<SignatureInfo> &signatures)
{
    SignatureVerdict all;
    QStringList lines;
    for (const SignatureInfo &signature : signatures) {
        const SignatureVerdict one = signatureVerdict(signature);
        all.kind = worse(all.kind, one.kind);
        // Kept apart from the kind: for a missing key followed by a bad signature the kind is Bad,
        // yet missingKey still names the first signer's key.
        if (all.uncertifiedFingerprint.isEmpty())
            all.uncertifiedFingerprint = one.uncertifiedFingerprint;
        if (all.missingKey.isEmpty())
            all.missingKey = one.missingKey;
        lines.append(one.text);
    }
    all.text = lines.join(QLatin1Char('\n'));
    return all;
}

// Follows the same order as the branches in partsVerdict(), problem first, then missing
// signatures; change both together or a block's own kind and the overall verdict will disagree.
SignatureKind SignedPart::kind() const
{
    if (!problem.isEmpty())
        return problemKind;
    // No signature vouches for nothing.
    return signatures.isEmpty() ? SignatureKind::Error : signatureVerdict(signatures).kind;
}

// With no parts the result is Good and the text empty, so the text is what tells a caller that
// nothing was judged.
SignatureVerdict partsVerdict(const QList<SignedPart> &parts, bool wholeText, PartsShown shown)
{
    SignatureVerdict all;
    QStringList lines;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const SignedPart &part = parts.at(i);
        SignatureVerdict one;
        if (part.problem.isEmpty() && part.signatures.isEmpty()) {
            one.kind = SignatureKind::Error;
            one.text = QCoreApplication::translate("SignatureVerdict", "This block holds no signature.");
        } else if (part.problem.isEmpty()) {
            one = signatureVerdict(part.signatures);
        } else {
            one.kind = part.problemKind;
            one.text = part.problem;
        }
        all.kind = worse(all.kind, one.kind);
        if (all.uncertifiedFingerprint.isEmpty())
            all.uncertifiedFingerprint = one.uncertifiedFingerprint;
        if (all.missingKey.isEmpty())
            all.missingKey = one.missingKey;
        // A single block goes without a number; otherwise numbering starts at 1, so index 0 reads
        // as "Block 1".
        if (parts.size() == 1)
            lines.append(one.text);
        else
            lines.append(
                QCoreApplication::translate("SignatureVerdict", "Block %1: %2").arg(QString::number(i + 1), one.text));
    }
    if (parts.size() > 1)
        lines.prepend(QCoreApplication::translate("SignatureVerdict", "%1 signed blocks, each checked on its own:")
                          .arg(QString::number(parts.size())));
    // Left out only for no parts, or for one part that is the whole text. Two parts get the note
    // even when wholeText is set.
    if (!parts.isEmpty() && !(wholeText && parts.size() == 1))
        lines.append(
            shown == PartsShown::Highlighted
                ? QCoreApplication::translate("SignatureVerdict",
                                              "Only the highlighted text is signed; the rest of the window is not.")
                : QCoreApplication::translate("SignatureVerdict",
                                              "Only the signed blocks of the text are signed; the rest of it is not."));
    all.text = lines.join(QLatin1Char('\n'));
    return all;
}

// These words are not translated, unlike the verdict texts, so they stay the same in every
// interface language.
QString kindName(SignatureKind kind)
{
    switch (kind) {
    case SignatureKind::Good:
        return QStringLiteral("good");
    case SignatureKind::Unverified:
        return QStringLiteral("unverified");
    case SignatureKind::MissingKey:
        return QStringLiteral("missing-key");
    case SignatureKind::Expired:
        return QStringLiteral("expired");
    case SignatureKind::Revoked:
        return QStringLiteral("revoked");
    case SignatureKind::Error:
        return QStringLiteral("error");
    case SignatureKind::Bad:
        return QStringLiteral("bad");
    }
    // Reached only by a value outside the enum, or by a new kind that has no case above.
    return QString();
}

} // namespace velmora
