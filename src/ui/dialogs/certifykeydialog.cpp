/*
 * Lets the user pick which user ids of a key to certify, with which own key, and whether the
 * certification stays local. The Certify button follows updateOk(), which needs the comparison box
 * ticked, at least one user id checked and a signer with a fingerprint. After acceptance the
 * caller reads the choices through the getters, which take them straight from the widgets.
 */
#include "certifykeydialog.h"

#include "keytexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CertifyKeyDialog::CertifyKeyDialog(const velmora::KeyDetails &key, const QList<Signer> &signers, QWidget *parent)
    : QDialog(parent), m_signers(signers)
{
    setObjectName(QStringLiteral("certifyKeyDialog"));
    setWindowTitle(tr("Certify Key"));

    auto *intro = new QLabel(tr("Certify only when you have compared this fingerprint with the one the key's owner "
                                "gave you in person or over a channel you trust."),
                             this);
    intro->setWordWrap(true);

    m_userIds = new QListWidget(this);
    m_userIds->setObjectName(QStringLiteral("userIds"));
    for (const velmora::UserIdDetails &uid : key.userIds) {
        // Revoked and invalid user ids get no row, so userIds() cannot return one. If no other is
        // left, the button stays disabled.
        if (uid.revoked || uid.invalid)
            continue;
        // Shown neutralised; the engine is given the user id as the key holds it.
        auto *item = new QListWidgetItem(velmora::displaySafe(uid.userId), m_userIds);
        item->setData(Qt::UserRole, uid.userId);
        // Without the editable flag the shown text cannot be changed; the row offers nothing but
        // its check box.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Checked);
    }

    auto *fingerprint = new QLabel(groupedFingerprint(key.fingerprint), this);
    fingerprint->setObjectName(QStringLiteral("fingerprint"));
    fingerprint->setTextFormat(Qt::PlainText);
    // Selectable, so the fingerprint can be copied for the comparison.
    fingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = fingerprint->font();
    mono.setFamily(QStringLiteral("monospace"));
    // The hint lets Qt fall back to another fixed-width font where no family is called
    // "monospace", so that the groups still line up.
    mono.setStyleHint(QFont::TypeWriter);
    fingerprint->setFont(mono);

    m_certifyWith = new QComboBox(this);
    m_certifyWith->setObjectName(QStringLiteral("certifyWith"));
    // Rows are added in the order of m_signers, because signerFingerprint() uses the row number as
    // index into that list. Sorting or filtering the box would pick the wrong key.
    for (const Signer &signer : signers)
        m_certifyWith->addItem(signer.label);

    m_localOnly = new QCheckBox(tr("Only for &me (not exported)"), this);
    m_localOnly->setObjectName(QStringLiteral("localOnly"));
    // Local is the default: an exportable certification takes a deliberate untick.
    m_localOnly->setChecked(true);
    m_compared = new QCheckBox(tr("I have &compared the fingerprint with its owner"), this);
    m_compared->setObjectName(QStringLiteral("compared"));

    auto *form = new QFormLayout;
    form->addRow(tr("User ids:"), m_userIds);
    form->addRow(tr("Fingerprint:"), fingerprint);
    form->addRow(tr("Certify &with:"), m_certifyWith);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(tr("C&ertify"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_compared, &QCheckBox::toggled, this, &CertifyKeyDialog::updateOk);
    // Connected after the rows are filled: setting a check state emits itemChanged, and updateOk()
    // needs m_ok and the other widgets to exist.
    connect(m_userIds, &QListWidget::itemChanged, this, &CertifyKeyDialog::updateOk);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_localOnly);
    layout->addWidget(m_compared);
    layout->addWidget(buttons);
    // Sets the starting state: the comparison box is unticked, so the button begins disabled.
    updateOk();
}

CertifyKeyDialog::~CertifyKeyDialog() = default;

QStringList CertifyKeyDialog::userIds() const
{
    QStringList ids;
    for (int row = 0; row < m_userIds->count(); ++row) {
        if (m_userIds->item(row)->checkState() == Qt::Checked)
            ids.append(m_userIds->item(row)->data(Qt::UserRole).toString());
    }
    return ids;
}

QString CertifyKeyDialog::signerFingerprint() const
{
    // The index is -1 when there are no signers; the empty result then keeps the button disabled.
    const int index = m_certifyWith->currentIndex();
    return index >= 0 && index < m_signers.size() ? m_signers.at(index).fingerprint : QString();
}

bool CertifyKeyDialog::localOnly() const
{
    return m_localOnly->isChecked();
}

void CertifyKeyDialog::updateOk()
{
    // A certification says the key belongs to its owner: not without the comparison.
    m_ok->setEnabled(m_compared->isChecked() && !userIds().isEmpty() && !signerFingerprint().isEmpty());
}
