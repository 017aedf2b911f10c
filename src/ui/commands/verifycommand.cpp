/*
 * Finds the signed blocks in the editor's text, has the engine check them one after another, and
 * marks in the editor what each signature covers. execute() takes a copy of the text, cuts it into
 * blocks and starts the run; showResults() receives the same copy, the blocks and the results.
 * Blocks and results are matched by index alone, so their order must not change on the way. Block
 * positions refer to the copied text and have to be shifted once an opened message has replaced
 * its armor.
 */
#include "verifycommand.h"

#include "messageblocks.h"
#include "signatureverdict.h"
#include "zidiva.h"

namespace {

// showResults() compares a block's kind with these same two labels, so a change here has to be
// made there too.
const QStringList signedKinds{QStringLiteral("SIGNED MESSAGE"), QStringLiteral("MESSAGE")};

} // namespace

VerifyCommand::VerifyCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("verifyAct", tr("&Verify"), tr("Ctrl+Shift+V"), tr("Check the signature of the text"));
}

void VerifyCommand::execute(const KeyInfo &)
{
    const QString text = host().editorText();
    // A signature alone would be checked over nothing: good under any text.
    if (!armorBlocksOf(text, {QStringLiteral("SIGNATURE")}).isEmpty()) {
        CryptContext::showFailure(tr("Error verifying:"), withoutSignedText());
        return;
    }
    QList<velmora::ArmorBlock> blocks = armorBlocksOf(text, signedKinds);
    // No blocks although armor starts somewhere means damaged armor. It goes on as one block over
    // the whole text with an empty kind, so showResults() neither opens it nor looks for a signed
    // body in it.
    if (blocks.isEmpty() && !velmora::containsArmorStart(text)) {
        CryptContext::showFailure(tr("Error verifying:"), ZidIva::tr("No OpenPGP message found in the text."));
        return;
    }
    // Broken armor goes to the engine whole, which says what is wrong with it.
    if (blocks.isEmpty())
        blocks.append(velmora::ArmorBlock{0, text.size(), text.toUtf8(), QString(), QString()});
    QList<QByteArray> inputs;
    for (const velmora::ArmorBlock &block : std::as_const(blocks))
        inputs.append(block.cleaned);
    run<QList<velmora::VerifyResult>>(
        tr("Verifying the signature"),
        [inputs](const velmora::RunOptions &options) {
            // Each block on its own: one good signature must not vouch for the text of another.
            QList<velmora::VerifyResult> results;
            for (const QByteArray &input : inputs) {
                results.append(velmora::verify(options, input));
                // Stopping here leaves fewer results than blocks, or a cancelled last result;
                // showResults() tests for both.
                if (results.last().cancelled())
                    break;
            }
            return results;
        },
        [this, text, blocks](QList<velmora::VerifyResult> &results) { showResults(text, blocks, results); });
}

QString VerifyCommand::withoutSignedText()
{
    return tr("This is a signature without the text it signs; use Verify File... for a signature file.");
}

void VerifyCommand::showResults(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                QList<velmora::VerifyResult> &results)
{
    // The sizes are compared first: execute() passes at least one block, so equal sizes mean that
    // last() exists. With three blocks, a cancel in the second leaves two results, while a cancel
    // in the third leaves three with the last one cancelled.
    if (results.size() != blocks.size() || results.last().cancelled())
        return;
    const auto failure = [this](const velmora::VerifyResult &result) {
        if (result.withoutSignedText)
            return withoutSignedText();
        if (gpgme_err_code(result.error) == GPG_ERR_NO_DATA)
            return tr("The text holds no signature to check.");
        return crypt().errorMessage(result.error);
    };
    const auto notCovered = [] {
        return tr("The text around this signature was changed (its header lines or dash-escaping): the signature "
                  "does not cover the text as shown. Do not trust it.");
    };
    // One block that cannot be checked at all is a failure, as it always was.
    if (blocks.size() == 1 && results.first().error && !results.first().notCovered) {
        CryptContext::showFailure(tr("Error verifying:"), failure(results.first()));
        return;
    }
    // This runs before anything in the editor is changed, so giving up here leaves the text and
    // its file as they were.
    for (const velmora::VerifyResult &result : std::as_const(results)) {
        if (result.withoutSignedText) {
            CryptContext::showFailure(tr("Error verifying:"), withoutSignedText());
            return;
        }
    }

    // An inline-signed message is opened like a decryption; a clear-signed text stays readable as it is.
    QList<QByteArray> contents;
    bool opened = false;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const bool open =
            blocks.at(i).kind == QLatin1String("MESSAGE") && !results.at(i).error && !results.at(i).content.isEmpty();
        // Blocks that are not opened get an empty entry, which keeps contents in step with blocks.
        contents.append(open ? results.at(i).content : QByteArray());
        opened = opened || open;
    }
    const bool whole = blocks.size() == 1 && isWholeText(text, blocks.first());
    // Save would otherwise write the signed content alone over the signed file.
    if (opened)
        host().detachFromFile();
    QList<TextRange> ranges;
    if (whole && opened) {
        host().showBytes(contents.first());
        ranges.append(TextRange{0, host().editorText().size()});
    } else if (opened) {
        ranges = host().replaceBlocks(text, blocks, contents);
    } else {
        for (const velmora::ArmorBlock &block : blocks)
            ranges.append(TextRange{block.start, block.length});
    }

    const QString now = opened ? host().editorText() : text;
    QList<velmora::SignedPart> parts;
    // How far the text after the blocks handled so far has moved. If a message at 0 with 500
    // characters becomes 80 characters of content, shift is 80 - 500 = -420, and a clear-signed
    // block found at 510 now starts at 90.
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
            const TextRange body = signedBodyRange(now, moved);
            part.start = body.start;
            part.length = body.length;
        }
        // Set only after this block has used the old value, since a block is moved by those before
        // it and not by its own change in length.
        shift = ranges.at(i).start + ranges.at(i).length - (blocks.at(i).start + blocks.at(i).length);
        // Tested before the error, as a result can carry both. Signatures are passed on only when
        // neither is set, so none is listed for text it does not cover.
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
    host().showSignedParts(parts, whole);
}
