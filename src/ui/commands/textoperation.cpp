#include "textoperation.h"

#include "armor.h"
#include "command.h"
#include "commandhost.h"
#include "cryptcontext.h"
#include "documentswap.h"
#include "enginetext.h"
#include "filewriter.h"
#include "keylist.h"
#include "keytexts.h"
#include "operationrunner.h"
#include "recipients.h"
#include "signatureverdict.h"
#include "signerchoice.h"
#include "textbytes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {

// As for a file opened: the editor holds a text in about six times its size, and 20 MiB keeps the
// window within three times that plus 100 MiB.
qint64 limit = qint64(20) * 1024 * 1024;

const QStringList signedKinds{QStringLiteral("SIGNED MESSAGE"), QStringLiteral("MESSAGE")};

class EditorText : public TextPlace
{
public:
    explicit EditorText(CommandHost &host) : m_host(host) {}

    QString rawText() const override { return m_host.editorRawText(); }
    qsizetype length() const override { return m_host.editor()->document()->characterCount() - 1; }
    bool takenAfterStart() const override { return true; }
    std::shared_ptr<PreparedText> prepare() const override { return m_host.prepareText(); }
    void put(const QByteArray &bytes, PreparedText *prepared) override { m_host.showBytes(bytes, prepared); }
    QList<TextRange> replaceBlocks(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                   const QList<QByteArray> &outputs) override
    {
        return m_host.replaceBlocks(text, blocks, outputs);
    }
    // Save would otherwise write the plaintext over the encrypted file it came from.
    void leaveFile() override { m_host.detachFromFile(); }
    void showSignedParts(const QList<velmora::SignedPart> &parts, bool wholeText) override
    {
        m_host.showSignedParts(parts, wholeText);
    }

private:
    CommandHost &m_host;
};

class ClipboardText : public TextPlace
{
    Q_DECLARE_TR_FUNCTIONS(ClipboardText)

public:
    explicit ClipboardText(CommandHost &host) : m_host(host) {}

    QString rawText() const override { return QGuiApplication::clipboard()->text(); }
    qsizetype length() const override { return QGuiApplication::clipboard()->text().size(); }
    bool takenAfterStart() const override { return false; }
    std::shared_ptr<PreparedText> prepare() const override { return nullptr; }
    void put(const QByteArray &bytes, PreparedText *) override
    {
        bool marked = false;
        QGuiApplication::clipboard()->setText(textFromBytes(bytes, &marked));
        if (marked)
            m_host.showStatus(tr("Some bytes of the text are not UTF-8; they are shown as %1.")
                                  .arg(QChar(QChar::ReplacementCharacter)));
    }
    QList<TextRange> replaceBlocks(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                   const QList<QByteArray> &outputs) override
    {
        QList<TextRange> ranges;
        const QList<QString> replacements = blockReplacements(text, blocks, outputs, ranges);
        QString replaced = text;
        for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
            if (!replacements.at(i).isEmpty())
                replaced.replace(blocks.at(i).start, blocks.at(i).length, replacements.at(i));
        }
        QGuiApplication::clipboard()->setText(replaced);
        return ranges;
    }
    void leaveFile() override {}
    void showSignedParts(const QList<velmora::SignedPart> &parts, bool wholeText) override
    {
        // No parts: no verdict, and none left of an earlier text.
        if (parts.isEmpty())
            m_host.showSignedParts(parts, wholeText);
        else
            m_host.showVerdict(velmora::partsVerdict(parts, wholeText, velmora::PartsShown::Elsewhere));
    }

private:
    CommandHost &m_host;
};

velmora::RunOptions streaming(PreparedText *prepared, const velmora::RunOptions &options)
{
    return prepared ? prepared->streaming(options) : options;
}

template<typename Result> Result finished(PreparedText *prepared, Result result, QByteArray Result::*output)
{
    return prepared ? prepared->finished(std::move(result), output) : result;
}

// What a decryption works on: the messages of the text, or the text itself.
struct DecryptPlan
{
    // The raw text, until the plan is made.
    QString raw;
    QString text;
    QList<velmora::ArmorBlock> blocks;
    bool inPlace = false;
    QList<QByteArray> inputs;
    bool noMessage = false;
    // For each result, whether its output holds binary data: searched on the worker.
    QList<bool> binary;

    void make()
    {
        // The plain text is made in place of the raw one: no copy of either is needed once the
        // engine runs, whose start (a fork) takes the longer the more memory this process holds.
        // The engine's text is kept beside it only where the two differ by more than the line ends.
        QString engine;
        text = DocumentSwap::plainText(std::exchange(raw, QString()), &engine);
        blocks = armorBlocksOf(text, {QStringLiteral("MESSAGE")});
        if (blocks.isEmpty() && !velmora::containsArmorStart(text)) {
            noMessage = true;
            return;
        }
        // A message alone in the text, or armor too broken to find, goes to the engine whole, as it
        // always did; messages inside other text are decrypted where they stand.
        inPlace = !blocks.isEmpty() && !(blocks.size() == 1 && isWholeText(text, blocks.first()));
        if (inPlace) {
            for (const velmora::ArmorBlock &block : std::as_const(blocks))
                inputs.append(block.cleaned);
        } else {
            inputs.append(!blocks.isEmpty() ? blocks.first().cleaned
                          : engine.isNull() ? text.toUtf8()
                                            : DocumentSwap::engineBytes(engine));
        }
    }
};

QString noMessageFound()
{
    return TextOperation::tr("No OpenPGP message found in the text.");
}

QString withoutSignedText()
{
    return TextOperation::tr("This is a signature without the text it signs; use Verify File... for a signature file.");
}

} // namespace

std::unique_ptr<TextPlace> editorText(CommandHost &host)
{
    return std::make_unique<EditorText>(host);
}

std::unique_ptr<TextPlace> clipboardText(CommandHost &host)
{
    return std::make_unique<ClipboardText>(host);
}

TextOperation::TextOperation(Command &command, CommandHost &host, std::shared_ptr<TextPlace> place)
    : m_command(command), m_host(host), m_place(std::move(place))
{
}

void TextOperation::setEditorLimit(qint64 bytes)
{
    limit = bytes;
}

qint64 TextOperation::editorLimit()
{
    return limit;
}

bool TextOperation::holdsOnlySignedText(const QString &text)
{
    const QList<velmora::ArmorBlock> blocks = armorBlocksOf(text, signedKinds);
    return !blocks.isEmpty() && std::none_of(blocks.cbegin(), blocks.cend(), [](const velmora::ArmorBlock &block) {
        return block.kind == QLatin1String("MESSAGE") && isEncryptedMessage(block);
    });
}

QStringList TextOperation::recipients(QString *status) const
{
    KeyList &keyList = *m_host.keyListPanel();
    // The engine would only say "Unusable public key", without naming which or why.
    if (const QString unusable = keyList.unusableCheckedKey(); !unusable.isEmpty()) {
        m_host.showMessage(QMessageBox::Warning, m_command.title(), unusable);
        return {};
    }
    if (keyList.checkedKeyIds().isEmpty()) {
        m_host.context()->showNoKeySelected();
        return {};
    }
    // The ticked keys, then the own key when "Also encrypt for me" is on; the status names them
    // and the keys nobody certified.
    *status = encryptedForStatus(keyList);
    return recipientIds(keyList);
}

void TextOperation::encryptForKeys(const QString &name, Signer signer, KeyEncryption engine)
{
    QString status;
    const QStringList ids = recipients(&status);
    if (ids.isEmpty())
        return;
    const QString signerId = signer == Signer::Chosen ? chooseSigner(m_host) : QString();
    if (signer == Signer::Chosen && signerId.isEmpty())
        return;
    encrypt(
        name,
        [engine, ids, signerId](const velmora::RunOptions &options, const velmora::Input &input) {
            return engine(options, ids, signerId, input);
        },
        status);
}

void TextOperation::encrypt(const QString &name, Encryption engine, const QString &status)
{
    const bool after = m_place->takenAfterStart();
    std::shared_ptr<EngineText> text;
    if (after) {
        text = std::make_shared<EngineText>(m_place->length());
    } else {
        QString raw = m_place->rawText();
        text = std::make_shared<EngineText>(raw.size());
        text->give(std::move(raw));
    }
    const std::shared_ptr<PreparedText> prepared = m_place->prepare();
    const bool started = m_host.operationRunner()->start<velmora::EncryptResult>(
        name, m_host.context()->runOptions(),
        [engine, text, prepared](const velmora::RunOptions &options) {
            return finished(prepared.get(), engine(streaming(prepared.get(), options), text->input()),
                            &velmora::EncryptResult::output);
        },
        [this, status, prepared](velmora::EncryptResult &result) {
            QByteArray out;
            if (m_host.context()->finishEncrypt(result, out)) {
                m_place->put(out, prepared.get());
                m_host.showStatus(status);
            }
        });
    // The editor's copy comes after the engine's start is under way; the engine reads the bytes
    // as they are made on the worker.
    if (started && after)
        text->give(m_place->rawText());
}

void TextOperation::sign(const QString &name, Signing engine)
{
    const QString signer = chooseSigner(m_host);
    if (signer.isEmpty())
        return;
    QString signerName = signer;
    for (const KeyInfo &key : m_host.keyListPanel()->keys()) {
        if (key.keyId == signer)
            signerName = keyRowText(key);
    }
    const auto raw = std::make_shared<QString>(m_place->rawText());
    const std::shared_ptr<PreparedText> prepared = m_place->prepare();
    m_host.operationRunner()->start<velmora::SignResult>(
        name, m_host.context()->runOptions(),
        [engine, signer, raw, prepared](const velmora::RunOptions &options) {
            const QByteArray input = DocumentSwap::engineBytes(std::exchange(*raw, QString()));
            return finished(prepared.get(), engine(options, signer, input), &velmora::SignResult::output);
        },
        [this, signerName, prepared](velmora::SignResult &result) {
            if (result.cancelled())
                return;
            if (result.error) {
                CryptContext &crypt = *m_host.context();
                crypt.reportError(result.error);
                CryptContext::showFailure(tr("Error signing:"),
                                          result.detail.isEmpty() ? crypt.errorMessage(result.error) : result.detail,
                                          m_host.dialogParent());
                return;
            }
            m_place->put(result.output, prepared.get());
            m_host.showStatus(tr("Signed as %1.").arg(signerName));
        });
}

void TextOperation::decrypt(const QString &name, Decryption engine)
{
    const auto plan = std::make_shared<DecryptPlan>();
    plan->raw = m_place->rawText();
    // A large text is searched for messages on the worker, not here.
    const bool searchHere = plan->raw.size() <= DocumentSwap::largeText;
    if (searchHere) {
        plan->make();
        if (plan->noMessage) {
            CryptContext::showFailure(CryptContext::tr("Error decrypting:"), noMessageFound(), m_host.dialogParent());
            return;
        }
    }
    const std::shared_ptr<PreparedText> prepared = m_place->prepare();
    const qint64 shownLimit = limit;
    if (prepared)
        prepared->setLimit(shownLimit);
    m_host.operationRunner()->start<QList<velmora::DecryptResult>>(
        name, m_host.context()->runOptions(),
        [searchHere, plan, prepared, engine, shownLimit](const velmora::RunOptions &options) {
            QList<velmora::DecryptResult> results;
            if (!searchHere)
                plan->make();
            if (plan->noMessage)
                return results;
            // Only messages in place need the text again.
            if (!plan->inPlace)
                plan->text.clear();
            // Only a whole-text result replaces the document; messages in place are edited into it.
            const velmora::RunOptions run = plan->inPlace ? options : streaming(prepared.get(), options);
            for (const QByteArray &input : std::as_const(plan->inputs)) {
                results.append(engine(run, input));
                if (!results.last().ok() || !results.last().unsupportedAlgorithm.isEmpty())
                    break;
            }
            const bool shown = !plan->inPlace && results.size() == 1 && results.first().ok() &&
                               results.first().output.size() <= shownLimit;
            // While the builder still works on the text.
            for (const velmora::DecryptResult &result : std::as_const(results))
                plan->binary.append(result.output.size() <= shownLimit && holdsBinary(result.output));
            if (prepared)
                prepared->finish(shown ? results.first().output : QByteArray());
            return results;
        },
        [this, plan, prepared](QList<velmora::DecryptResult> &results) {
            if (plan->noMessage) {
                CryptContext::showFailure(CryptContext::tr("Error decrypting:"), noMessageFound(),
                                          m_host.dialogParent());
                return;
            }
            QList<QByteArray> outputs;
            QList<QList<velmora::SignatureInfo>> signatures;
            for (velmora::DecryptResult &result : results) {
                const QList<velmora::SignatureInfo> found = result.signatures;
                QByteArray out;
                (void)m_host.context()->finishDecrypt(result, out);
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
            if (total > limit) {
                QByteArray all;
                for (const QByteArray &out : std::as_const(outputs))
                    all += out;
                offerSaveInstead(
                    all, tr("The decrypted text is %1 MiB, more than the editor takes (%2 MiB).")
                             .arg(QString::number(total / (1024 * 1024)), QString::number(limit / (1024 * 1024))));
                if (!allSignatures.isEmpty()) {
                    velmora::SignedPart whole;
                    whole.signatures = allSignatures;
                    m_place->showSignedParts({whole}, true);
                }
                return;
            }
            // The bar speaks of a signed message; an unsigned one is said here, before any word on
            // how its bytes are shown.
            if (allSignatures.isEmpty())
                m_host.showStatus(tr("Decrypted; the message was not signed."));
            if (plan->inPlace) {
                m_place->leaveFile();
                const QList<TextRange> ranges = m_place->replaceBlocks(plan->text, plan->blocks, outputs);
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
                m_place->showSignedParts(parts, false);
                // What follows a zero byte cannot be shown; it must not vanish without a word.
                for (qsizetype i = 0; i < outputs.size(); ++i) {
                    if (plan->binary.value(i))
                        offerBinarySave(outputs.at(i));
                }
            } else {
                const QByteArray &out = outputs.first();
                if (out.isEmpty())
                    return;
                m_place->leaveFile();
                m_place->put(out, prepared.get());
                if (plan->binary.value(0))
                    offerBinarySave(out);
                if (signatures.first().isEmpty()) {
                    m_place->showSignedParts({}, true);
                } else {
                    velmora::SignedPart whole;
                    whole.length = m_place->length();
                    whole.signatures = signatures.first();
                    m_place->showSignedParts({whole}, true);
                }
            }
        });
}

void TextOperation::verify(const QString &name, Verification engine)
{
    const QString text = DocumentSwap::engineText(m_place->rawText());
    // A signature alone would be checked over nothing: good under any text.
    if (!armorBlocksOf(text, {QStringLiteral("SIGNATURE")}).isEmpty()) {
        CryptContext::showFailure(tr("Error verifying:"), withoutSignedText(), m_host.dialogParent());
        return;
    }
    QList<velmora::ArmorBlock> blocks = armorBlocksOf(text, signedKinds);
    if (blocks.isEmpty() && !velmora::containsArmorStart(text)) {
        CryptContext::showFailure(tr("Error verifying:"), noMessageFound(), m_host.dialogParent());
        return;
    }
    // Broken armor goes to the engine whole, which says what is wrong with it.
    if (blocks.isEmpty())
        blocks.append(velmora::ArmorBlock{0, text.size(), text.toUtf8(), QString(), QString()});
    QList<QByteArray> inputs;
    for (const velmora::ArmorBlock &block : std::as_const(blocks))
        inputs.append(block.cleaned);
    m_host.operationRunner()->start<QList<velmora::VerifyResult>>(
        name, m_host.context()->runOptions(),
        [inputs, engine](const velmora::RunOptions &options) {
            // Each block on its own: one good signature must not vouch for the text of another.
            QList<velmora::VerifyResult> results;
            for (const QByteArray &input : inputs) {
                results.append(engine(options, input));
                if (results.last().cancelled())
                    break;
            }
            return results;
        },
        [this, text, blocks](QList<velmora::VerifyResult> &results) { showResults(text, blocks, results); });
}

void TextOperation::showResults(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                QList<velmora::VerifyResult> &results)
{
    if (results.size() != blocks.size() || results.last().cancelled())
        return;
    CryptContext &crypt = *m_host.context();
    const auto failure = [&crypt](const velmora::VerifyResult &result) {
        if (result.withoutSignedText)
            return withoutSignedText();
        if (gpgme_err_code(result.error) == GPG_ERR_NO_DATA)
            return tr("The text holds no signature to check.");
        return crypt.errorMessage(result.error);
    };
    const auto notCovered = [] {
        return tr("The text around this signature was changed (its header lines or dash-escaping): the signature "
                  "does not cover the text as shown. Do not trust it.");
    };
    // One block that cannot be checked at all is a failure, as it always was.
    if (blocks.size() == 1 && results.first().error && !results.first().notCovered) {
        CryptContext::showFailure(tr("Error verifying:"), failure(results.first()), m_host.dialogParent());
        return;
    }
    for (const velmora::VerifyResult &result : std::as_const(results)) {
        if (result.withoutSignedText) {
            CryptContext::showFailure(tr("Error verifying:"), withoutSignedText(), m_host.dialogParent());
            return;
        }
    }

    // An inline-signed message is opened like a decryption; a clear-signed text stays readable as it is.
    QList<QByteArray> contents;
    bool opened = false;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const bool open =
            blocks.at(i).kind == QLatin1String("MESSAGE") && !results.at(i).error && !results.at(i).content.isEmpty();
        contents.append(open ? results.at(i).content : QByteArray());
        opened = opened || open;
    }
    const bool whole = blocks.size() == 1 && isWholeText(text, blocks.first());
    // Save would otherwise write the signed content alone over the signed file.
    if (opened)
        m_place->leaveFile();
    QList<TextRange> ranges;
    if (whole && opened) {
        m_place->put(contents.first(), nullptr);
        ranges.append(TextRange{0, m_place->length()});
    } else if (opened) {
        ranges = m_place->replaceBlocks(text, blocks, contents);
    } else {
        for (const velmora::ArmorBlock &block : blocks)
            ranges.append(TextRange{block.start, block.length});
    }

    // The text as it now stands, taken only where a clear-signed block needs it: a whole opened
    // message is the text itself, and a copy of a large one would cost the window a pass over it.
    QString now;
    const auto nowText = [&]() -> const QString & {
        if (!opened)
            return text;
        if (now.isNull())
            now = DocumentSwap::engineText(m_place->rawText());
        return now;
    };
    QList<velmora::SignedPart> parts;
    qsizetype shift = 0;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const velmora::VerifyResult &result = results.at(i);
        velmora::SignedPart part;
        part.start = ranges.at(i).start;
        part.length = ranges.at(i).length;
        // What a clear-signed block's signature covers: the lines between its headers and its signature.
        if (blocks.at(i).kind == QLatin1String("SIGNED MESSAGE")) {
            velmora::ArmorBlock moved = blocks.at(i);
            moved.start += shift;
            const TextRange body = signedBodyRange(nowText(), moved);
            part.start = body.start;
            part.length = body.length;
        }
        shift = ranges.at(i).start + ranges.at(i).length - (blocks.at(i).start + blocks.at(i).length);
        if (result.notCovered) {
            part.problem = notCovered();
            part.problemKind = velmora::SignatureKind::Bad;
        } else if (result.error) {
            part.problem = tr("This block could not be checked: %1").arg(failure(result));
        } else {
            part.signatures = result.signatures;
        }
        parts.append(part);
    }
    m_place->showSignedParts(parts, whole);
}

void TextOperation::offerBinarySave(const QByteArray &bytes)
{
    offerSaveInstead(bytes, tr("The decrypted message holds binary data (%1 bytes); only text can be shown.")
                                .arg(QString::number(bytes.size())));
}

void TextOperation::offerSaveInstead(const QByteArray &bytes, const QString &why)
{
    QMessageBox box(QMessageBox::Information, tr("Binary Data"), why, QMessageBox::Save | QMessageBox::Close,
                    m_host.dialogParent());
    box.setDefaultButton(QMessageBox::Save);
    if (box.exec() != QMessageBox::Save)
        return;
    const QString fileName = m_host.chooseFileName(CommandHost::FileChoice::Save, tr("Save Decrypted Data"));
    if (fileName.isEmpty())
        return;
    QString reason;
    if (!velmora::writeFileAtomically(fileName, bytes, false, &reason)) {
        m_host.showMessage(QMessageBox::Warning, tr("File"), tr("Cannot write file %1:\n%2.").arg(fileName, reason));
        return;
    }
    m_host.showStatus(tr("Saved '%1'").arg(fileName));
}
