/*
 * Copies the fingerprint as the key holds it, while the status line shows it through
 * groupedFingerprint(). Everything happens at once on the GUI thread, without run().
 */
#include "copyfingerprintcommand.h"

#include "keytexts.h"

#include <QClipboard>
#include <QGuiApplication>

CopyFingerprintCommand::CopyFingerprintCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("copyFingerprintAct", tr("Copy &Fingerprint"), QString(),
                tr("Copy the highlighted key's fingerprint to the clipboard"));
}

void CopyFingerprintCommand::execute(const KeyInfo &key)
{
    QGuiApplication::clipboard()->setText(key.fingerprint);
    host().showStatus(tr("Fingerprint copied: %1").arg(groupedFingerprint(key.fingerprint)));
}
