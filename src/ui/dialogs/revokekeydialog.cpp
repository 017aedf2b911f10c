#include "revokekeydialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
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
    descriptionEdit->setTabChangesFocus(true);
    descriptionEdit->setPlaceholderText(tr("Optional: a few words for the people who have your key"));

    auto *form = new QFormLayout;
    form->addRow(tr("&Reason:"), reasonBox);
    form->addRow(tr("&Description:"), descriptionEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Re&voke"));
    QPushButton *revoke = buttons->button(QDialogButtonBox::Ok);
    revoke->setEnabled(false);
    connect(reasonBox, &QComboBox::currentIndexChanged, revoke,
            [revoke](int index) { revoke->setEnabled(index >= 0); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

RevokeKeyDialog::~RevokeKeyDialog() = default;

velmora::RevocationReason RevokeKeyDialog::reason() const
{
    return velmora::RevocationReason(reasonBox->currentData().toInt());
}

QString RevokeKeyDialog::description() const
{
    return descriptionEdit->toPlainText().trimmed();
}
