#include "keyimportcommand.h"

#include "armor.h"
#include "keylist.h"
#include "messageblocks.h"
#include "ownkeytrust.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

void KeyImportCommand::importData(const QByteArray &data)
{
    const QByteArray keys = keyData(data);
    run<velmora::ImportResult>(
        tr("Importing keys"), [keys](const velmora::RunOptions &options) { return velmora::importKeys(options, keys); },
        [this](velmora::ImportResult &result) {
            crypt().reportError(result.error);
            KeyList *keyList = host().keyListPanel();
            // The result names the keys as the rebuilt list has them.
            if (!result.cancelled() || result.partial)
                connect(
                    keyList, &KeyList::refreshed, this,
                    [this, result] {
                        showResult(result);
                        offerOwnKeyTrust(host(), result);
                    },
                    Qt::SingleShotConnection);
            // The same outcome as the summary's, never "finished" for an import that failed.
            const QString status = ImportResultDialog::statusLine(result, source());
            if (!status.isEmpty())
                host().showStatus(status);
            // Even a cancelled import may have taken some of the keys.
            keyList->refresh();
        });
}

QByteArray KeyImportCommand::keyData(const QByteArray &data)
{
    const QList<velmora::ArmorBlock> blocks = armorBlocksOf(
        QString::fromUtf8(data), {QStringLiteral("PUBLIC KEY BLOCK"), QStringLiteral("PRIVATE KEY BLOCK")});
    // Binary keys and armor the finder does not take reach the engine as they are.
    if (blocks.isEmpty())
        return data;
    QByteArray keys;
    for (const velmora::ArmorBlock &block : blocks)
        keys += block.cleaned;
    return keys;
}

void KeyImportCommand::showResult(const velmora::ImportResult &result)
{
    QWidget *window = host().dialogParent();
    // One at a time: the last import is what the user asked about.
    delete window->findChild<ImportResultDialog *>(QStringLiteral("importResult"));
    auto *dialog = new ImportResultDialog(result, source(), host().keyListPanel()->keys(), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

ImportKeyFromFileCommand::ImportKeyFromFileCommand(CommandHost &host, QObject *parent) : KeyImportCommand(host, parent)
{
    setUpAction("importFromFileAct", tr("&Import Key From File"), tr("Ctrl+I"), tr("Import New Key From File"),
                QStringLiteral("key_import.png"));
}

void ImportKeyFromFileCommand::execute(const KeyInfo &)
{
    const QString filter = tr("Key Files") + QLatin1String(" (*.asc *.txt *.gpg *.pgp *.key);;All Files (*.*)");
    const QString fileName = host().chooseFileName(CommandHost::FileChoice::Open, tr("Open Key"), filter);
    if (fileName.isNull())
        return;

    // No text mode: it drops every carriage return, which breaks binary key files. A FIFO or
    // device would block the window in open() or never end.
    QFile file(fileName);
    const QFileInfo info(fileName);
    const bool special = info.exists() && !info.isFile();
    if (special || !file.open(QIODevice::ReadOnly)) {
        qDebug() << tr("couldn't open file: ") + fileName;
        // The same words as Open's.
        const QString reason = !special       ? file.errorString()
                               : info.isDir() ? tr("It is a folder, not a file")
                                              : tr("It is not a regular file but a device, pipe or socket");
        host().showMessage(QMessageBox::Warning, tr("Application"),
                           tr("Cannot read file %1:\n%2.").arg(fileName, reason));
        return;
    }
    importData(file.readAll());
}

ImportKeyFromEditorCommand::ImportKeyFromEditorCommand(CommandHost &host, QObject *parent)
    : KeyImportCommand(host, parent)
{
    setUpAction("importFromEditAct", tr("Import Key From &Editor"), QString(), tr("Import New Key From Editor"),
                QStringLiteral("importkey_editor.png"));
}

void ImportKeyFromEditorCommand::execute(const KeyInfo &)
{
    importData(host().editorBytes());
}
