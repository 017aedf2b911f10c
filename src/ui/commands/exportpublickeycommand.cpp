/*
 * Exports the highlighted key's public part to a file, the editor or the clipboard. The
 * destination is asked for first, then one export run fetches the key, and its handler delivers
 * the data. The choice travels as two values: clipboard set means the clipboard, otherwise a file
 * name means a file and an empty one the editor.
 */
#include "exportpublickeycommand.h"

#include "keyfile.h"
#include "keytexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

ExportPublicKeyCommand::ExportPublicKeyCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("exportKeyAct", tr("E&xport Public Key..."), QString(),
                tr("Save the highlighted key's public part to a file, the editor or the clipboard"));
}

void ExportPublicKeyCommand::execute(const KeyInfo &key)
{
    QMessageBox ask(QMessageBox::Question, title(),
                    tr("Where should the public key of %1 go?").arg(keySentenceName(key)), QMessageBox::Cancel,
                    host().dialogParent());
    // The question contains the key's name, which is free text from the key; without this a name
    // that looks like markup would be rendered as rich text.
    ask.setTextFormat(Qt::PlainText);
    QPushButton *toFile = ask.addButton(tr("Save to File"), QMessageBox::AcceptRole);
    QPushButton *toEditor = ask.addButton(tr("Into Editor"), QMessageBox::AcceptRole);
    QPushButton *toClipboard = ask.addButton(tr("Into Clipboard"), QMessageBox::AcceptRole);
    ask.setDefaultButton(toFile);
    ask.exec();
    QString fileName;
    // With custom buttons the value exec() returns does not identify the choice, so the clicked
    // button is compared instead.
    if (ask.clickedButton() == toFile) {
        fileName =
            host().chooseFileName(CommandHost::FileChoice::Save, title(), tr("Key Files") + QLatin1String(" (*.asc)"),
                                  suggestedKeyFileName(key, QStringLiteral(".asc")));
        // An empty name would later be read as "into the editor", so a cancelled save dialog has
        // to stop here.
        if (fileName.isEmpty())
            return;
    } else if (ask.clickedButton() != toEditor && ask.clickedButton() != toClipboard) {
        return;
    }
    // Worked out now because the box and its buttons are gone once this method returns, while the
    // handler may run later. The fingerprint is copied for the same reason: key is just a
    // reference.
    const bool clipboard = ask.clickedButton() == toClipboard;
    const QString fingerprint = key.fingerprint;
    run<velmora::ExportResult>(
        tr("Exporting public key..."),
        [fingerprint](const velmora::RunOptions &options) { return velmora::exportPublicKey(options, fingerprint); },
        [this, fileName, clipboard](velmora::ExportResult &result) {
            if (!result.ok()) {
                if (!result.cancelled())
                    message(QMessageBox::Warning,
                            tr("The key could not be exported: %1").arg(crypt().errorMessage(result.error)));
                return;
            }
            if (clipboard) {
                // Armored: the key block is plain ASCII text.
                QGuiApplication::clipboard()->setText(QString::fromLatin1(result.data));
                host().showStatus(tr("Public key copied to the clipboard."));
                return;
            }
            if (fileName.isEmpty()) {
                host().showBytes(result.data);
                return;
            }
            QString error;
            // On failure the reason comes back in error, and the success message is skipped.
            if (!writeKeyFile(fileName, result.data, false, error)) {
                message(QMessageBox::Warning, tr("Cannot write file %1:\n%2.").arg(fileName, error));
                return;
            }
            host().showStatus(tr("Public key saved to %1").arg(fileName));
        });
}
