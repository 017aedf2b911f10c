/*
 * Asks for a search, lists the keys found and asks for the ticked ones to be imported. Both
 * requests leave as signals; the receiver is expected to call setBusy() around its work and
 * showResults() with the outcome. The table shows text only, while the keys themselves stay in
 * m_keys in the same order, and chosenKeys() pairs the two by row number. updateButtons() works
 * out both buttons from the query, the ticks and the busy flag, so it has to run after a change to
 * any of them.
 */
#include "lookupkeydialog.h"

#include "keytexts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels and the texts of each row; State is used to place the
// tooltip of a refused key.
enum Column { UserIds, Fingerprint, Created, Expires, Algorithm, State, FoundIn };

// A missing date gives an empty cell. For the expiry showResults() tests the date first, as there
// a missing one means "never".
QString dateText(const QDateTime &when)
{
    return when.isValid() ? when.toUTC().date().toString(Qt::ISODate) : QString();
}

} // namespace

LookUpKeyDialog::LookUpKeyDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("lookUpKeyDialog"));
    setWindowTitle(tr("Look Up Key"));

    auto *intro = new QLabel(
        tr("An e-mail address is looked up in the web key directory of its domain, then on the key server; a "
           "name, key id or fingerprint on the key server. The server learns whose key you look for."),
        this);
    intro->setWordWrap(true);

    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("lookUpQuery"));
    m_query->setPlaceholderText(tr("E-mail address, name, key id or fingerprint"));
    m_search = new QPushButton(tr("&Search"), this);
    m_search->setObjectName(QStringLiteral("lookUpSearch"));
    m_search->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addWidget(m_query, 1);
    row->addWidget(m_search);

    m_results = new QTreeWidget(this);
    m_results->setObjectName(QStringLiteral("lookUpResults"));
    m_results->setRootIsDecorated(false);
    m_results->setHeaderLabels({tr("User ids"), tr("Fingerprint"), tr("Created"), tr("Expires"), tr("Algorithm"),
                                tr("State"), tr("Found in")});
    m_results->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lookUpNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_import = buttons->addButton(tr("&Import"), QDialogButtonBox::ActionRole);
    m_import->setObjectName(QStringLiteral("lookUpImport"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(row);
    layout->addWidget(m_results, 1);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    resize(760, 380);

    // The signal carries the trimmed query, and an empty one is never sent.
    connect(m_search, &QPushButton::clicked, this, [this] {
        if (!query().isEmpty())
            emit searchRequested(query());
    });
    // click() does nothing on a disabled button, so Return cannot start a search while busy or
    // without a query.
    connect(m_query, &QLineEdit::returnPressed, m_search, &QPushButton::click);
    connect(m_query, &QLineEdit::textChanged, this, &LookUpKeyDialog::updateButtons);
    // A tick arrives as a change of the item, and this is what enables Import.
    connect(m_results, &QTreeWidget::itemChanged, this, &LookUpKeyDialog::updateButtons);
    connect(m_import, &QPushButton::clicked, this, [this] {
        const QList<velmora::FoundKey> chosen = chosenKeys();
        if (!chosen.isEmpty())
            emit importRequested(chosen);
    });
    updateButtons();
}

QString LookUpKeyDialog::query() const
{
    return m_query->text().trimmed();
}

// Only fills the field; the search still has to be started.
void LookUpKeyDialog::setQuery(const QString &query)
{
    m_query->setText(query);
}

void LookUpKeyDialog::setBusy(bool busy)
{
    m_busy = busy;
    // Read-only and not disabled, so the query can still be selected and copied during the search.
    m_query->setReadOnly(busy);
    updateButtons();
}

void LookUpKeyDialog::showResults(const QList<velmora::FoundKey> &keys, const QString &note)
{
    // Replaced together with the rows. The table must stay unsorted, since sorting would make row
    // numbers point to other keys in this list.
    m_keys = keys;
    m_results->clear();
    for (const velmora::FoundKey &key : keys) {
        QStringList uids;
        for (const QString &uid : key.userIds)
            uids.append(velmora::displaySafe(uid));
        QStringList state;
        // These marks are only shown: a revoked or expired key can still be ticked, while one that
        // lacks the address cannot.
        if (key.revoked)
            state.append(tr("revoked"));
        if (key.expired)
            state.append(tr("expired"));
        if (key.lacksAddress)
            state.append(tr("refused: it does not carry the address looked up"));
        const QString where = key.source == velmora::FoundKey::Source::Wkd
                                  ? tr("web key directory of %1").arg(key.where)
                                  : velmora::displaySafe(key.where);
        auto *item = new QTreeWidgetItem({uids.join(QLatin1Char('\n')), groupedFingerprint(key.fingerprint),
                                          dateText(key.created),
                                          key.expires.isValid() ? dateText(key.expires) : tr("never"), key.algorithm,
                                          state.isEmpty() ? tr("usable") : state.join(QLatin1String(", ")), where});
        if (key.lacksAddress) {
            // A directory that serves a key for an address the key does not name cannot vouch for it.
            item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
            item->setToolTip(State, tr("The web key directory of %1 sent a key without the address looked up, "
                                       "so it cannot vouch for it; it is not imported.")
                                        .arg(key.where));
        } else {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The box is drawn only once a check state is set. Nothing is ticked in advance, so
            // each import is the user's choice.
            item->setCheckState(0, Qt::Unchecked);
        }
        m_results->addTopLevelItem(item);
    }
    showNote(note);
    // Filling the table emits no itemChanged, as the items get their state before they are added.
    // Without this call Import could stay enabled from ticks in the old list.
    updateButtons();
}

void LookUpKeyDialog::showNote(const QString &note)
{
    m_note->setText(note);
    // An empty note hides the label, so it takes no room under the list.
    m_note->setVisible(!note.isEmpty());
}

QList<velmora::FoundKey> LookUpKeyDialog::chosenKeys() const
{
    QList<velmora::FoundKey> chosen;
    // Row i belongs to m_keys.at(i); the second bound keeps the index valid should the two ever
    // differ in length.
    for (int i = 0; i < m_results->topLevelItemCount() && i < m_keys.size(); ++i) {
        const QTreeWidgetItem *item = m_results->topLevelItem(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(0) == Qt::Checked)
            chosen.append(m_keys.at(i));
    }
    return chosen;
}

void LookUpKeyDialog::updateButtons()
{
    m_search->setEnabled(!m_busy && !query().isEmpty());
    m_import->setEnabled(!m_busy && !chosenKeys().isEmpty());
}
