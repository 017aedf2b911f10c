#include "zidiva.h"

#include "armor.h"
#include "cryptcontext.h"
#include "documentswap.h"
#include "filewriter.h"
#include "keylist.h"
#include "messageblocks.h"
#include "operationrunner.h"
#include "plainmessage.h"
#include "recipients.h"
#include "signatureverdict.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <utility>

qint64 ZidIva::editorLimit = qint64(64) * 1024 * 1024;

namespace {

// Control bytes that no text file holds (tab, line ends, form feed and escape do occur).
bool holdsBinary(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r' && b != 0x1b)
            return true;
        if (b == 0x7f)
            return true;
    }
    return false;
}

// Counts well-formed and broken UTF-8 sequences among the non-ASCII bytes.
void countUtf8(const QByteArray &bytes, qsizetype &valid, qsizetype &invalid)
{
    valid = invalid = 0;
    const auto at = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char lead = at(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int tail = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            tail = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            tail = 2;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            tail = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        bool ok = tail > 0 && i + tail < bytes.size();
        for (int k = 1; ok && k <= tail; ++k) {
            const unsigned char b = at(i + k);
            ok = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xbf);
        }
        if (ok) {
            ++valid;
            i += tail + 1;
        } else {
            ++invalid;
            ++i;
        }
    }
}

// UTF-8, with broken bytes marked, unless the bytes do not look like UTF-8 at all: Latin-1 text
// from older programs hardly ever holds a well-formed multi-byte sequence.
QString decodeText(const QByteArray &bytes, bool *marked)
{
    qsizetype valid = 0, invalid = 0;
    countUtf8(bytes, valid, invalid);
    *marked = false;
    if (invalid > 0 && valid < invalid)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    *marked = invalid > 0;
    return text;
}

} // namespace

void ZidIva::encrypt()
{
    // The engine would only say "Unusable public key", without naming which or why.
    if (const QString unusable = keyList->unusableCheckedKey(); !unusable.isEmpty()) {
        showMessage(QMessageBox::Warning, tr("Encrypt"), unusable);
        return;
    }
    const QStringList ids = keyList->checkedKeyIds();
    if (ids.isEmpty()) {
        // The context shows its box without running the engine.
        QByteArray none;
        (void)cryptContext->encrypt(ids, QByteArray(), none);
        return;
    }
    // The ticked keys, then the own key when "Also encrypt for me" is on.
    const QStringList recipients = recipientIds(*keyList);
    const QString status = encryptedForStatus(*keyList);
    // One copy of the text here; turning it into bytes is the worker's.
    const auto raw = std::make_shared<QString>(edit->document()->toRawText());
    const std::shared_ptr<PreparedText> prepared = prepareText();
    runner->start<velmora::EncryptResult>(
        tr("Encrypting"), cryptContext->runOptions(),
        [recipients, raw, prepared](const velmora::RunOptions &options) {
            // The text's copy goes before the engine starts: starting it (a fork) takes the longer
            // the more memory this process holds.
            const QByteArray input = DocumentSwap::engineBytes(std::exchange(*raw, QString()));
            return prepared->finished(velmora::encrypt(prepared->streaming(options), recipients, input),
                                      &velmora::EncryptResult::output);
        },
        [this, status, prepared](velmora::EncryptResult &result) {
            QByteArray out;
            if (cryptContext->finishEncrypt(result, out)) {
                showBytes(out, prepared.get());
                showStatus(status);
            }
        });
}

namespace {

// What a decryption works on: the messages of the text, or the text itself.
struct DecryptPlan
{
    // The editor's raw text, until the plan is made.
    QString raw;
    QString text;
    QList<velmora::ArmorBlock> blocks;
    bool inPlace = false;
    QList<QByteArray> inputs;
    bool noMessage = false;
    // For each result, whether its output holds binary data: searched on the worker.
    QList<bool> binary;
};

} // namespace

void ZidIva::decrypt()
{
    const auto makePlan = [](DecryptPlan &plan) {
        // Neither copy is needed once the engine runs; the engine's start (a fork) takes the longer
        // the more memory this process holds.
        const QString raw = std::exchange(plan.raw, QString());
        plan.text = DocumentSwap::plainText(raw);
        plan.blocks = armorBlocksOf(plan.text, {QStringLiteral("MESSAGE")});
        if (plan.blocks.isEmpty() && !velmora::containsArmorStart(plan.text)) {
            plan.noMessage = true;
            return;
        }
        // A message alone in the editor, or armor too broken to find, goes to the engine whole, as it
        // always did; messages inside other text are decrypted where they stand.
        plan.inPlace =
            !plan.blocks.isEmpty() && !(plan.blocks.size() == 1 && isWholeText(plan.text, plan.blocks.first()));
        if (plan.inPlace) {
            for (const velmora::ArmorBlock &block : plan.blocks)
                plan.inputs.append(block.cleaned);
        } else {
            plan.inputs.append(plan.blocks.isEmpty() ? DocumentSwap::engineBytes(raw) : plan.blocks.first().cleaned);
        }
    };
    const auto plan = std::make_shared<DecryptPlan>();
    plan->raw = edit->document()->toRawText();
    // A large text is searched for messages on the worker, not here.
    const bool searchHere = plan->raw.size() <= DocumentSwap::largeText;
    if (searchHere) {
        makePlan(*plan);
        if (plan->noMessage) {
            showNoMessageFound(CryptContext::tr("Error decrypting:"));
            return;
        }
    }
    const std::shared_ptr<PreparedText> prepared = prepareText();
    runner->start<QList<velmora::DecryptResult>>(
        tr("Decrypting"), cryptContext->runOptions(),
        [searchHere, makePlan, plan, prepared](const velmora::RunOptions &options) {
            QList<velmora::DecryptResult> results;
            if (!searchHere)
                makePlan(*plan);
            if (plan->noMessage)
                return results;
            // Only messages in place need the text again.
            if (!plan->inPlace)
                plan->text.clear();
            // Only a whole-text result replaces the document; messages in place are edited into it.
            const velmora::RunOptions run = plan->inPlace ? options : prepared->streaming(options);
            for (const QByteArray &input : plan->inputs) {
                results.append(velmora::decrypt(run, input));
                if (!results.last().ok() || !results.last().unsupportedAlgorithm.isEmpty())
                    break;
            }
            const bool shown = !plan->inPlace && results.size() == 1 && results.first().ok() &&
                               results.first().output.size() <= editorLimit;
            // While the builder still works on the text.
            for (const velmora::DecryptResult &result : std::as_const(results))
                plan->binary.append(result.output.size() <= editorLimit && holdsBinary(result.output));
            prepared->finish(shown ? results.first().output : QByteArray());
            return results;
        },
        [this, plan, prepared](QList<velmora::DecryptResult> &results) {
            if (plan->noMessage) {
                showNoMessageFound(CryptContext::tr("Error decrypting:"));
                return;
            }
            QList<QByteArray> outputs;
            QList<QList<velmora::SignatureInfo>> signatures;
            for (velmora::DecryptResult &result : results) {
                const QList<velmora::SignatureInfo> found = result.signatures;
                QByteArray out;
                (void)cryptContext->finishDecrypt(result, out);
                // A failure has said so; nothing of the text changes.
                if (out.isEmpty() && (result.error || !result.unsupportedAlgorithm.isEmpty()))
                    return;
                outputs.append(out);
                signatures.append(found);
            }
            if (outputs.size() != (plan->inPlace ? plan->blocks.size() : 1))
                return;
            QList<velmora::SignatureInfo> allSignatures;
            for (const QList<velmora::SignatureInfo> &found : std::as_const(signatures))
                allSignatures += found;
            // Hundreds of megabytes would take minutes and gigabytes of memory in the editor.
            qint64 total = 0;
            for (const QByteArray &out : std::as_const(outputs))
                total += out.size();
            if (total > editorLimit) {
                QByteArray all;
                for (const QByteArray &out : std::as_const(outputs))
                    all += out;
                offerSaveInstead(all, tr("The decrypted text is %1 MiB, more than the editor takes (%2 MiB).")
                                          .arg(QString::number(total / (1024 * 1024)),
                                               QString::number(editorLimit / (1024 * 1024))));
                showSignatures(allSignatures);
                return;
            }
            // The bar speaks of a signed message; an unsigned one is said here, before any word on
            // how its bytes are shown.
            if (allSignatures.isEmpty())
                statusBar()->showMessage(tr("Decrypted; the message was not signed."));
            if (plan->inPlace) {
                // Save would otherwise write the plaintext over the encrypted file it came from.
                detachFromFile();
                const QList<TextRange> ranges = replaceBlocks(plan->text, plan->blocks, outputs);
                // Each message's own signatures over its own text: an unsigned one beside it is not signed.
                QList<velmora::SignedPart> parts;
                for (qsizetype i = 0; i < ranges.size(); ++i) {
                    if (signatures.at(i).isEmpty() || outputs.at(i).isEmpty())
                        continue;
                    velmora::SignedPart part;
                    part.start = ranges.at(i).start;
                    part.length = ranges.at(i).length;
                    part.signatures = signatures.at(i);
                    parts.append(part);
                }
                showSignedParts(parts, false);
                // What follows a zero byte cannot be shown; it must not vanish without a word.
                for (qsizetype i = 0; i < outputs.size(); ++i) {
                    if (plan->binary.value(i))
                        offerBinarySave(outputs.at(i));
                }
            } else {
                const QByteArray &out = outputs.first();
                if (out.isEmpty())
                    return;
                // Save would otherwise write the plaintext over the encrypted file it came from.
                detachFromFile();
                showBytes(out, prepared.get());
                if (plan->binary.value(0))
                    offerBinarySave(out);
                showSignatures(signatures.first());
            }
        });
}

void ZidIva::importKeyFromFile()
{
    const QString filter = tr("Key Files") + QLatin1String(" (*.asc *.txt *.gpg *.pgp *.key);;All Files (*.*)");
    const QString fileName = chooseFileName(FileChoice::Open, tr("Open Key"), filter);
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
        QMessageBox box(QMessageBox::Warning, tr("Application"), tr("Cannot read file %1:\n%2.").arg(fileName, reason),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    importKeyData(keyData(file.readAll()), ImportResultDialog::Source::File);
}

void ZidIva::importKeyFromEdit()
{
    importKeyData(keyData(editorBytes()), ImportResultDialog::Source::Text);
}

void ZidIva::importKeyData(const QByteArray &keyData, ImportResultDialog::Source source)
{
    runner->start<velmora::ImportResult>(
        tr("Importing keys"), cryptContext->runOptions(),
        [keyData](const velmora::RunOptions &options) { return velmora::importKeys(options, keyData); },
        [this, source](velmora::ImportResult &result) {
            cryptContext->reportError(result.error);
            // The result names the keys as the rebuilt list has them.
            if (!result.cancelled() || result.partial)
                connect(
                    keyList, &KeyList::refreshed, this, [this, result, source] { showImportResult(result, source); },
                    Qt::SingleShotConnection);
            if (!result.cancelled())
                statusBar()->showMessage(tr("Import finished: %1 new, %2 unchanged.")
                                             .arg(QString::number(result.imported), QString::number(result.unchanged)));
            // Even a cancelled import may have taken some of the keys.
            keyList->refresh();
        });
}

void ZidIva::offerBinarySave(const QByteArray &bytes)
{
    offerSaveInstead(bytes, tr("The decrypted message holds binary data (%1 bytes); only text can be shown.")
                                .arg(QString::number(bytes.size())));
}

void ZidIva::offerSaveInstead(const QByteArray &bytes, const QString &why)
{
    QMessageBox box(QMessageBox::Information, tr("Binary Data"), why, QMessageBox::Save | QMessageBox::Close, this);
    box.setDefaultButton(QMessageBox::Save);
    if (box.exec() != QMessageBox::Save)
        return;
    const QString fileName = chooseFileName(FileChoice::Save, tr("Save Decrypted Data"));
    if (fileName.isEmpty())
        return;
    QString reason;
    if (!velmora::writeFileAtomically(fileName, bytes, false, &reason)) {
        showMessage(QMessageBox::Warning, tr("File"), tr("Cannot write file %1:\n%2.").arg(fileName, reason));
        return;
    }
    statusBar()->showMessage(tr("Saved '%1'").arg(fileName), 2000);
}

void ZidIva::setEditorLimit(qint64 bytes)
{
    editorLimit = bytes;
}

void ZidIva::detachFromFile()
{
    if (!curFile.isEmpty())
        setCurrentFile(QString());
}

void ZidIva::showStatus(const QString &text)
{
    statusBar()->showMessage(text);
}

QMessageBox::StandardButton ZidIva::showMessage(QMessageBox::Icon icon, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return showPlainMessage(this, icon, title, text, buttons, defaultButton);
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

QString ZidIva::editorText() const
{
    // toPlainText() would turn no-break spaces into blanks and line separators into line ends,
    // which breaks signatures over them.
    return DocumentSwap::engineText(edit->document()->toRawText());
}

QByteArray ZidIva::editorBytes() const
{
    return DocumentSwap::engineBytes(edit->document()->toRawText());
}

QString ZidIva::textFromBytes(const QByteArray &bytes, bool *marked)
{
    const qsizetype zero = bytes.indexOf('\0');
    return decodeText(zero < 0 ? bytes : bytes.left(zero), marked);
}

void ZidIva::showBytes(const QByteArray &bytes, PreparedText *prepared)
{
    bool marked = false;
    if (QTextDocument *document = prepared ? prepared->take(bytes, &marked) : nullptr)
        documentSwap->swapIn(document, DocumentSwap::History::KeepOld);
    else
        replaceText(textFromBytes(bytes, &marked));
    if (marked)
        statusBar()->showMessage(
            tr("Some bytes of the text are not UTF-8; they are shown as %1.").arg(QChar(QChar::ReplacementCharacter)));
}

void ZidIva::replaceText(const QString &text)
{
    QTextDocument *document = edit->document();
    if (text.size() > DocumentSwap::largeText || document->characterCount() > DocumentSwap::largeText) {
        // Removing megabytes as an undo step costs more than building the new text anew.
        documentSwap->swapIn(DocumentSwap::build(text, documentSwap->look(), thread()), DocumentSwap::History::KeepOld);
        return;
    }
    // One edit block, not setPlainText: the replaced text stays one undo step away.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}

std::shared_ptr<PreparedText> ZidIva::prepareText() const
{
    return std::make_shared<PreparedText>(documentSwap->look(), thread());
}

void ZidIva::insertLargeText(const QString &pasted)
{
    // The editor's text with the paste in place of the selection, built on the worker.
    const QTextCursor cursor = edit->textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QString raw = edit->document()->toRawText();
    const int before = edit->document()->characterCount();
    const std::shared_ptr<PreparedText> prepared = prepareText();
    runner->start<bool>(
        tr("Pasting"), velmora::RunOptions(),
        [raw, pasted, start, end, prepared](const velmora::RunOptions &) {
            // Into an empty editor or over all of it, the pasted text itself, not a copy.
            prepared->finishText(start == 0 && end >= raw.size() ? pasted : raw.left(start) + pasted + raw.mid(end));
            return true;
        },
        [this, prepared, start, end, before](bool &) {
            QTextDocument *document = prepared->takeDocument();
            if (!document)
                return;
            // The cursor goes after the pasted text, as with a paste into the editor's own document.
            const int inserted = document->characterCount() - (before - (end - start));
            documentSwap->swapIn(document, DocumentSwap::History::KeepOld, start + inserted);
        });
}
