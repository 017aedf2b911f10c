/*
 * Presents the outcome of a key import: a summary of counts above a list with one row for each
 * key. The constructor merges the engine's entries by fingerprint and names each key from the
 * known keys where it can. The static texts also serve without a dialog: statusLine() gives one
 * sentence, summary() several lines. Both first ask whether there was any key at all, then tell a
 * cancelled import from a failed one, as the order of these tests decides the wording.
 */
#include "importresultdialog.h"

#include "keytexts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// An error for the key replaces all else. Otherwise the status is a set of bits and each one that
// is set adds a phrase: UID and SIG on an expired key give "new user ids, new signatures,
// expired". The secret bit has no phrase here, because the constructor words it.
QString statusText(const velmora::ImportedKey &key)
{
    if (key.result)
        return ImportResultDialog::tr("not imported: %1").arg(velmora::errorString(key.result));
    QStringList parts;
    if (key.status & GPGME_IMPORT_NEW)
        parts << ImportResultDialog::tr("new");
    if (key.status & GPGME_IMPORT_UID)
        parts << ImportResultDialog::tr("new user ids");
    if (key.status & GPGME_IMPORT_SUBKEY)
        parts << ImportResultDialog::tr("new subkeys");
    if (key.status & GPGME_IMPORT_SIG)
        parts << ImportResultDialog::tr("new signatures");
    // Tested before the validity is added, so an untouched revoked key reads "unchanged, revoked"
    // and not just "revoked".
    if (parts.isEmpty())
        parts << ImportResultDialog::tr("unchanged");
    // Such a key is in the keyring now, but cannot be used to encrypt.
    if (key.revoked)
        parts << ImportResultDialog::tr("revoked");
    else if (key.expired)
        parts << ImportResultDialog::tr("expired");
    return parts.join(QLatin1String(", "));
}

} // namespace

ImportResultDialog::ImportResultDialog(const velmora::ImportResult &result, Source source, const QList<KeyInfo> &known,
                                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("importResult"));
    setWindowTitle(tr("Import Result"));

    auto *summaryLabel = new QLabel(summary(result, source), this);
    summaryLabel->setObjectName(QStringLiteral("summary"));
    summaryLabel->setTextFormat(Qt::PlainText);
    summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *keys = new QListWidget(this);
    keys->setObjectName(QStringLiteral("keys"));
    // The engine reports a key with its secret part twice, once for each part: one row says both.
    QList<const velmora::ImportedKey *> publicParts;
    // Both lists and order grow together, so one index means the same key in all three. The
    // pointers lead into result.keys, hence the loop by reference.
    QList<const velmora::ImportedKey *> secretParts;
    QStringList order;
    for (const velmora::ImportedKey &key : result.keys) {
        const QString id = key.fingerprint.isEmpty() ? QString::number(order.size()) : key.fingerprint.toUpper();
        qsizetype at = key.fingerprint.isEmpty() ? -1 : order.indexOf(id);
        if (at < 0) {
            at = order.size();
            order.append(id);
            publicParts.append(nullptr);
            secretParts.append(nullptr);
        }
        ((key.status & GPGME_IMPORT_SECRET) ? secretParts : publicParts)[at] = &key;
    }
    int widest = 0;
    for (qsizetype i = 0; i < order.size(); ++i) {
        // A row is added only together with an entry, so at least one of the two pointers is set.
        const velmora::ImportedKey &key = *(publicParts.at(i) ? publicParts.at(i) : secretParts.at(i));
        QString name;
        for (const KeyInfo &info : known) {
            if (!key.fingerprint.isEmpty() && info.fingerprint.compare(key.fingerprint, Qt::CaseInsensitive) == 0)
                name = keyRowText(info);
        }
        // A key not among the known ones is shown by its fingerprint alone; a known one gets its
        // row text with the fingerprint in brackets.
        if (name.isEmpty())
            name = key.fingerprint.isEmpty() ? tr("(unknown key)") : groupedFingerprint(key.fingerprint);
        else
            name += QLatin1String(" (") + groupedFingerprint(key.fingerprint) + QLatin1Char(')');
        QString status;
        if (publicParts.at(i) && secretParts.at(i))
            status =
                tr("public key %1; secret key %2").arg(statusText(*publicParts.at(i)), statusText(*secretParts.at(i)));
        else if (secretParts.at(i))
            status = tr("secret key %1").arg(statusText(key));
        else
            status = statusText(key);
        const QString row = name + QLatin1String(": ") + status;
        keys->addItem(row);
        widest = qMax(widest, keys->fontMetrics().horizontalAdvance(row));
    }
    // With no keys there would be just an empty box, so the summary stands alone.
    keys->setVisible(!result.keys.isEmpty());
    // As wide as the longest row, up to most of the screen; a row longer than that wraps: nothing
    // to scroll sideways for.
    keys->setWordWrap(true);
    keys->setTextElideMode(Qt::ElideNone);
    keys->setResizeMode(QListView::Adjust);
    keys->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a parent or its screen a size of 1024 x 768 is assumed.
    const QRect screen = parent && parent->screen() ? parent->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // Room beside the text: the frame on both sides, a vertical scroll bar and 16 pixels to spare.
    // Without it the longest row would wrap although it fits the screen.
    const int frame = 2 * keys->frameWidth() + keys->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
    // The cap is four fifths of the screen: 1536 pixels on one 1920 wide.
    keys->setMinimumWidth(qMin(widest + frame, screen.width() * 4 / 5));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(summaryLabel);
    layout->addWidget(keys);
    layout->addWidget(buttons);
}

ImportResultDialog::~ImportResultDialog() = default;

namespace {

// The engine finds nothing to read in text without a key block, and says so only by an error.
bool nothingFound(const velmora::ImportResult &result)
{
    // A partial result is left out, because its counts come from comparing the keyring and a zero
    // there says nothing about the input. Errors other than "no data" are real failures and are
    // reported as such.
    return result.considered == 0 && result.secretRead == 0 && !result.partial &&
           (result.ok() || gpgme_err_code(result.error) == GPG_ERR_NO_DATA);
}

QString nothingFoundText(ImportResultDialog::Source source)
{
    return source == ImportResultDialog::Source::File ? ImportResultDialog::tr("No OpenPGP key found in the file.")
                                                      : ImportResultDialog::tr("No OpenPGP key found in the text.");
}

QString failure(const velmora::ImportResult &result)
{
    // The detail text says more than the bare error code, so it goes first when there is one.
    return result.detail.isEmpty() ? velmora::errorString(result.error) : result.detail;
}

} // namespace

QString ImportResultDialog::statusLine(const velmora::ImportResult &result, Source source)
{
    // Must come before the test for failure: the "no data" error would otherwise be reported as a
    // failed import.
    if (nothingFound(result))
        return nothingFoundText(source);
    // A cancelled import with nothing to tell gives an empty string, so callers must expect one.
    if (result.cancelled())
        return result.partial ? tr("The import was cancelled; GnuPG cannot undo the %1 new keys it had imported by "
                                   "then.")
                                    .arg(result.imported)
                              : QString();
    if (!result.ok()) {
        QString why = failure(result);
        // The sentence below puts its own full stop after the reason, so "Bad data." must lose its
        // one.
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        return tr("The import failed: %1. New keys: %2.").arg(why).arg(result.imported);
    }
    return tr("Import finished: %1 new, %2 unchanged.").arg(result.imported).arg(result.unchanged);
}

QString ImportResultDialog::summary(const velmora::ImportResult &result, Source source)
{
    if (nothingFound(result))
        return nothingFoundText(source);
    QStringList lines;
    // No return here: the counts that follow complete the sentence ending in a colon.
    if (result.cancelled())
        lines << tr("The import was cancelled. GnuPG cannot undo what it had imported by then:");
    else if (!result.ok())
        lines << tr("The import failed: %1").arg(failure(result));
    // Leaves out counts of zero to keep the summary short; those passed with always are shown even
    // as 0.
    const auto add = [&lines](const QString &label, int count, bool always = false) {
        if (count || always)
            lines << label.arg(count);
    };
    // The remaining counts are not known in this case, so it stops before lines such as "Keys
    // found: 0" could mislead.
    if (result.partial) {
        // Only what comparing the keyring before and after tells.
        add(tr("New keys: %1"), result.imported, true);
        add(tr("Secret keys imported: %1"), result.secretImported);
        return lines.join(QLatin1Char('\n'));
    }
    add(tr("Keys found: %1"), result.considered, true);
    add(tr("New keys: %1"), result.imported, true);
    add(tr("Unchanged: %1"), result.unchanged, true);
    add(tr("New user ids: %1"), result.newUserIds);
    add(tr("New subkeys: %1"), result.newSubkeys);
    add(tr("New signatures: %1"), result.newSignatures);
    add(tr("New revocations: %1"), result.newRevocations);
    add(tr("Secret keys read: %1"), result.secretRead);
    add(tr("Secret keys imported: %1"), result.secretImported);
    add(tr("Secret keys unchanged: %1"), result.secretUnchanged);
    add(tr("Not imported: %1"), result.notImported);
    add(tr("Keys without user id: %1"), result.noUserId);
    add(tr("Old version 3 keys skipped: %1"), result.skippedV3Keys);
    int expired = 0;
    int revoked = 0;
    for (const velmora::ImportedKey &key : result.keys) {
        // Keys that failed to import are not counted as revoked or expired.
        if (key.result)
            continue;
        revoked += key.revoked ? 1 : 0;
        // A key that is both counts as revoked only, as in statusText().
        expired += key.expired && !key.revoked ? 1 : 0;
    }
    add(tr("Revoked, not usable: %1"), revoked);
    add(tr("Expired, not usable: %1"), expired);
    return lines.join(QLatin1Char('\n'));
}
