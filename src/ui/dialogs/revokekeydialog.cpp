/*
 * Asks why a key is to be revoked, with an optional description, and leaves the revoking to the
 * caller. Revoke stays disabled until a reason is chosen, and accept() refuses a description that
 * is too long. The caller reads reason() and description() after the dialog is accepted.
 */
#include "revokekeydialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

RevokeKeyDialog::RevokeKeyDialog(const QString &keyName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("revokeKeyDialog"));
    setWindowTitle(tr("Revoke Key"));
    auto *intro = new QLabel(tr("Why is %1 revoked?").arg(keyName), this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);

    // Each entry carries its reason as item data, so reason() does not depend on the order or the
    // translated text. The selection is cleared after the entries are added, because a combo box
    // selects the first one added to it.
    reasonBox = new QComboBox(this);
    reasonBox->setObjectName(QStringLiteral("reason"));
    reasonBox->addItem(tr("The secret key was lost or someone else may have it"),
                       int(velmora::RevocationReason::Compromised));
    reasonBox->addItem(tr("It is replaced by a new key"), int(velmora::RevocationReason::Superseded));
    reasonBox->addItem(tr("It is no longer used"), int(velmora::RevocationReason::NoLongerUsed));
    // No reason is taken for the user: "compromised" tells everyone the key was stolen.
    reasonBox->setCurrentIndex(-1);
    reasonBox->setPlaceholderText(tr("Choose a reason"));
    descriptionEdit = new QPlainTextEdit(this);
    descriptionEdit->setObjectName(QStringLiteral("description"));
    // Tab moves on to the buttons instead of being typed into the text.
    descriptionEdit->setTabChangesFocus(true);
    descriptionEdit->setPlaceholderText(tr("Optional: a few words for the people who have your key"));

    // GnuPG cannot read back a revocation with a longer text.
    auto *limit = new QLabel(tr("At most %1 bytes, as GnuPG takes no more: as many letters of plain English, "
                                "half or a third as many of most other scripts.")
                                 .arg(velmora::revocationDescriptionLimit),
                             this);
    limit->setObjectName(QStringLiteral("descriptionLimit"));
    limit->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(tr("&Reason:"), reasonBox);
    form->addRow(tr("&Description:"), descriptionEdit);
    form->addRow(QString(), limit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Re&voke"));
    QPushButton *revoke = buttons->button(QDialogButtonBox::Ok);
    // The selection was cleared before the connection below is made, so no signal reports it and
    // the first state has to be set here.
    revoke->setEnabled(false);
    connect(reasonBox, &QComboBox::currentIndexChanged, revoke,
            [revoke](int index) { revoke->setEnabled(index >= 0); });
    connect(buttons, &QDialogButtonBox::accepted, this, &RevokeKeyDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

RevokeKeyDialog::~RevokeKeyDialog() = default;

// Holds only once a reason is chosen: with no selection the data is empty and toInt() gives 0,
// which says nothing about the user's choice.
velmora::RevocationReason RevokeKeyDialog::reason() const
{
    return velmora::RevocationReason(reasonBox->currentData().toInt());
}

QString RevokeKeyDialog::description() const
{
    return descriptionEdit->toPlainText().trimmed();
}

void RevokeKeyDialog::accept()
{
    // Measures the same trimmed text that description() returns, in bytes and not in characters. A
    // text of exactly the limit passes; one byte more is refused.
    const qsizetype size = velmora::revocationDescriptionSize(description());
    if (size > velmora::revocationDescriptionLimit) {
        QMessageBox::warning(this, windowTitle(),
                             tr("The description has %1 bytes; GnuPG takes at most %2. Please shorten it.")
                                 .arg(size)
                                 .arg(velmora::revocationDescriptionLimit));
        // Leaves the dialog open with the text as typed, so it can be shortened and not written
        // again.
        return;
    }
    QDialog::accept();
}
