/*
 * Certifies another person's key in two background operations with a dialog between them.
 * certify() first reads the target and every candidate signer afresh on the worker thread; its
 * done part, back on the GUI thread, hands what it read to askAndCertify(). That turns away keys
 * not worth certifying, asks for the signer and the user ids, and starts the second operation,
 * which certifies and then reads the key again. The outcome is announced only after that, so open
 * dialogs, listeners and the status line work from the newly read details.
 */
#include "certifykeycommand.h"

#include "certifykeydialog.h"
#include "isolate.h"
#include "keydetailsdialog.h"
#include "keylist.h"
#include "keytexts.h"

#include <QWidget>

namespace {

// What the first operation brings back: filled on the worker thread, then read on the GUI thread
// once the work has ended.
struct Preparation
{
    // Whether this read succeeded decides if the dialog opens at all; failed reads of signers only
    // shorten the list below.
    velmora::KeyDetailsResult key;
    // Own keys that can certify now: fingerprint and how the choice shows it.
    QList<QPair<QString, QString>> signers;
};

// What the second operation brings back.
struct Certification
{
    velmora::CertifyResult result;
    // Filled only after a successful, unrefused certification; otherwise it stays as constructed,
    // and the done part returns before using it.
    velmora::KeyDetailsResult after;
};

// The name for messages: the first user id, or the grouped fingerprint for a key that has none. A
// user id is text chosen by whoever made the key, so it passes through displaySafe() and
// isolated() before it stands inside a sentence.
QString nameOf(const velmora::KeyDetails &key)
{
    return key.userIds.isEmpty() ? groupedFingerprint(key.fingerprint)
                                 : velmora::isolated(velmora::displaySafe(key.userIds.first().userId));
}

} // namespace

CertifyKeyCommand::CertifyKeyCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("certifyKeyAct", tr("&Certify Key..."), QString(),
                tr("Vouch for the highlighted key once you have compared its fingerprint with its owner"));
}

void CertifyKeyCommand::execute(const KeyInfo &key)
{
    certify(key.fingerprint);
}

// A public slot, so it can be reached without trigger() and its checks; it therefore tests for a
// running operation itself. An empty fingerprint or a busy runner ends it silently.
void CertifyKeyCommand::certify(const QString &fingerprint)
{
    if (fingerprint.isEmpty() || host().operationRunner()->isBusy())
        return;
    // The list holds what the keyring had at its last refresh: its own keys are the candidates.
    QList<QPair<QString, QString>> candidates;
    // Collected here rather than in the work, because the key list is a widget and must be read on
    // the GUI thread.
    for (const KeyInfo &key : host().keyListPanel()->keys()) {
        // The target is never its own signer. With own keys A and B and a foreign key C in the
        // list, certifying C offers A and B, while certifying A leaves only B.
        if (key.hasSecretKey && key.fingerprint != fingerprint)
            candidates.append({key.fingerprint, keyRowText(key) + QStringLiteral(" 0x") + key.keyId});
    }
    run<Preparation>(
        tr("Reading key details..."),
        [fingerprint, candidates](const velmora::RunOptions &options) {
            Preparation prep;
            prep.key = velmora::keyDetails(options, fingerprint);
            // The list may be older than the keyring, so each candidate is read again. One that
            // cannot be read, or is revoked, expired, disabled or invalid, drops out without a
            // message.
            for (const auto &candidate : candidates) {
                const velmora::KeyDetailsResult own = velmora::keyDetails(options, candidate.first);
                const velmora::KeyDetails &d = own.details;
                // The isEmpty() test must come before first(), which needs a non-empty list.
                if (own.ok() && d.hasSecretKey && !d.revoked && !d.expired && !d.disabled && !d.invalid &&
                    !d.subkeys.isEmpty() && d.subkeys.first().canCertify)
                    prep.signers.append(candidate);
            }
            return prep;
        },
        [this](Preparation &prep) {
            // A cancellation is the user's own doing and gets no box, so it is tested before the
            // general failure.
            if (prep.key.cancelled())
                return;
            if (!prep.key.ok()) {
                message(QMessageBox::Warning,
                        tr("The key could not be read: %1").arg(crypt().errorMessage(prep.key.error)));
                return;
            }
            askAndCertify(prep.key.details, prep.signers);
        });
}

// Runs on the GUI thread, as it opens boxes and a modal dialog. Its references point into the
// first operation's result, so whatever the second operation needs is copied.
void CertifyKeyCommand::askAndCertify(const velmora::KeyDetails &key, const QList<QPair<QString, QString>> &signers)
{
    const QString name = nameOf(key);
    // Tested before revoked and expired, so an own key that has expired is still answered as an
    // own key.
    if (key.hasSecretKey) {
        message(QMessageBox::Information,
                tr("%1 is your own key (its secret part is in this keyring); there is nothing to certify.").arg(name));
        return;
    }
    if (key.revoked || key.expired) {
        message(QMessageBox::Information,
                tr("%1 is revoked or expired; a certification of it would vouch for nothing.").arg(name));
        return;
    }
    // Also reached when own keys exist but none of them passed the checks in certify().
    if (signers.isEmpty()) {
        message(QMessageBox::Information,
                tr("There is no key of your own that can certify. Generate a key pair first."));
        return;
    }
    QList<CertifyKeyDialog::Signer> choice;
    for (const auto &signer : signers)
        choice.append({signer.first, signer.second});
    CertifyKeyDialog dialog(key, choice, host().dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The work runs after this method has returned and the dialog is gone, so the lambdas capture
    // these copies instead of key or dialog.
    const QString fingerprint = key.fingerprint;
    const QString signer = dialog.signerFingerprint();
    const QStringList userIds = dialog.userIds();
    const bool localOnly = dialog.localOnly();
    run<Certification>(
        tr("Certifying key..."),
        [fingerprint, signer, userIds, localOnly](const velmora::RunOptions &options) {
            Certification done;
            // The engine can still refuse although the same conditions were tested above, since
            // the keyring may have changed while the dialog was open; hence the refusals handled
            // below.
            done.result = velmora::certifyKey(options, fingerprint, signer, userIds, localOnly);
            if (done.result.ok() && done.result.refusal == velmora::CertifyResult::Refusal::None)
                done.after = velmora::keyDetails(options, fingerprint);
            return done;
        },
        [this, name, fingerprint](Certification &done) {
            const velmora::CertifyResult &result = done.result;
            if (result.cancelled())
                return;
            // Errors come before refusals: the refusal is looked at only when the call itself did
            // not fail.
            if (result.error) {
                crypt().reportError(result.error);
                message(QMessageBox::Warning,
                        tr("The key could not be certified: %1").arg(crypt().errorMessage(result.error)));
                return;
            }
            // Only None goes on to the success part; the other cases explain themselves in a box
            // and return, leaving the list and open dialogs as they were.
            switch (result.refusal) {
            case velmora::CertifyResult::Refusal::None:
                break;
            case velmora::CertifyResult::Refusal::OwnKey:
                message(QMessageBox::Information,
                        tr("%1 is your own key (its secret part is in this keyring); there is nothing to certify.")
                            .arg(name));
                return;
            case velmora::CertifyResult::Refusal::Unusable:
                message(QMessageBox::Information,
                        tr("%1 is revoked or expired; a certification of it would vouch for nothing.").arg(name));
                return;
            case velmora::CertifyResult::Refusal::AlreadyCertified:
                message(QMessageBox::Information, tr("%1 is already certified by the chosen key.").arg(name));
                return;
            case velmora::CertifyResult::Refusal::TooManyUserIds:
                message(QMessageBox::Information,
                        tr("%1 user ids of %2 were chosen; one certification takes at most %3, as GnuPG needs "
                           "about half a second for each. Choose only the user ids you have compared.")
                            .arg(result.certifiedUserIds.size())
                            .arg(name)
                            .arg(velmora::certifyUserIdLimit));
                return;
            }
            // A failed second read does not undo the certification: open dialogs keep their old
            // details, but the signal, status line and refresh still follow.
            if (done.after.ok()) {
                // There is no break, so each open details dialog for this key is updated, not just
                // the first one found.
                for (KeyDetailsDialog *open : host().dialogParent()->findChildren<KeyDetailsDialog *>()) {
                    if (open->fingerprint() == fingerprint)
                        open->updateDetails(done.after.details);
                }
            }
            // Taken from the first user id, the one nameOf() shows; without user ids the validity
            // is reported as unknown.
            const int validity = done.after.details.userIds.isEmpty() ? GPGME_VALIDITY_UNKNOWN
                                                                      : done.after.details.userIds.first().validity;
            // First, so that a verdict on this key's signature says it is certified now.
            emit certified(fingerprint);
            host().showStatus(tr("%1 is certified; its validity is now \"%2\".").arg(name, validityText(validity)));
            host().keyListPanel()->refreshKeepingTicks();
        });
}
