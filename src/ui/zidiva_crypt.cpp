/*
 * These window actions pass the editor's text or a chosen key file through the crypt context.
 * Encryption and decryption read the text as UTF-8 with editorBytes() and put the result back with
 * showBytes(), which replaces the whole text. Both imports filter their input through keyData()
 * and refresh the key list before the result dialog opens, since that dialog is built from the
 * list's keys.
 */
#include "zidiva.h"

#include "cryptcontext.h"
#include "keylist.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringDecoder>

void ZidIva::encrypt()
{
    // The engine would only say "Unusable public key", without naming which or why.
    if (const QString unusable = keyList->unusableCheckedKey(); !unusable.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, tr("Encrypt"), unusable, QMessageBox::Ok, this);
        // Anything in the message that looks like markup must appear as it is written.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    const QStringList ids = keyList->checkedKeyIds();
    QByteArray out;
    const QByteArray in = editorBytes();
    // Nothing has touched the editor yet, so a failed encryption leaves the user's text in place.
    if (!cryptContext->encrypt(ids, in, out))
        return;
    showBytes(out);
}

void ZidIva::decrypt()
{
    // Only when decryptBlocks() returns false does the whole text go to the engine as one message.
    if (decryptBlocks())
        return;
    QByteArray out;
    const QByteArray in = editorBytes();
    (void)cryptContext->decrypt(in, out);
    // The bytes decide here, not the return value: with none, the editor keeps its text.
    if (out.isEmpty())
        return;
    showBytes(out);
}

void ZidIva::importKeyFromFile()
{
    // Only the label is translated; a translation cannot damage the patterns.
    const QString filter = tr("Key Files") + QLatin1String(" (*.asc *.txt *.gpg *.pgp *.key);;All Files (*.*)");
    const QString fileName = chooseFileName(FileChoice::Open, tr("Open Key"), filter);
    if (fileName.isNull())
        return;

    // No text mode: it drops every carriage return, which breaks binary key files.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << tr("couldn't open file: ") + fileName;
        return;
    }
    const velmora::ImportResult imported = cryptContext->importKey(keyData(file.readAll()));
    keyList->refresh();
    showImportResult(imported, ImportResultDialog::Source::File);
}

void ZidIva::importKeyFromEdit()
{
    const velmora::ImportResult imported = cryptContext->importKey(keyData(editorBytes()));
    keyList->refresh();
    showImportResult(imported, ImportResultDialog::Source::Text);
}

void ZidIva::about()
{
    const QString title = tr("About ") + QCoreApplication::applicationName();
    const QString heading = QLatin1String("<center><h2>") + QCoreApplication::applicationName() + QLatin1Char(' ') +
                            QCoreApplication::applicationVersion() + QLatin1String("</h2></center>");
    const QString body = tr("<center>This is a tool for simple encryption<br>"
                            "and decryption of text files.<br>"
                            "It is free software under the GPL-3.0-or-later licence.<br>"
                            "<br>"
                            "<b>Developers:</b><br>"
                            "the velmora developers<br>"
                            "<br>"
                            "Questions, bug reports and suggestions<br>"
                            "are welcome in the project's issue tracker.<br>"
                            "<br>"
                            "Keep your keys safe<br>"
                            "and your passwords secret.</center>");
    QMessageBox::about(this, title, heading + body);
}

QByteArray ZidIva::editorBytes() const
{
    return edit->toPlainText().toUtf8();
}

void ZidIva::showBytes(const QByteArray &bytes)
{
    // The text ends at the first zero byte: "ab", zero, "cd" shows as "ab". Without one, indexOf()
    // gives -1 and everything is shown.
    const qsizetype zero = bytes.indexOf('\0');
    const QByteArray shown = zero < 0 ? bytes : bytes.left(zero);

    // Latin-1 text from older programs hardly ever passes as UTF-8; where the check fails, it is Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // decode() converts only when its result becomes a QString, so hasError() has to be asked
    // after this line. A byte 0xE9 followed by a space fails as UTF-8 and becomes "é" as Latin-1.
    QString text = utf8.decode(shown);
    if (utf8.hasError())
        text = QString::fromLatin1(shown);
    // This also clears the undo history, so undo does not bring the earlier text back.
    edit->setPlainText(text);
}
