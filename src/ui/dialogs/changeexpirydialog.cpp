#include "changeexpirydialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

ChangeExpiryDialog::ChangeExpiryDialog(const QString &keyName, const QDateTime &current, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("changeExpiryDialog"));
    setWindowTitle(tr("Change Expiry"));

    auto *intro = new QLabel(tr("When should the key %1 expire? Its subkeys get the same date.").arg(keyName), this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);

    const QDate today = QDate::currentDate();
    // A key that still has long to go keeps its date as the starting point; others get three years.
    QDate initial = today.addYears(3);
    if (current.isValid() && current.toLocalTime().date() > initial)
        initial = current.toLocalTime().date();
    expiresEdit = new QDateEdit(initial, this);
    expiresEdit->setObjectName(QStringLiteral("expires"));
    expiresEdit->setCalendarPopup(true);
    expiresEdit->setMinimumDate(today.addDays(1));
    expiresEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    neverExpiresBox = new QCheckBox(tr("Never expires"), this);
    neverExpiresBox->setObjectName(QStringLiteral("neverExpires"));
    connect(neverExpiresBox, &QCheckBox::toggled, expiresEdit, &QWidget::setDisabled);
    neverExpiresBox->setChecked(!current.isValid());

    auto *form = new QFormLayout;
    form->addRow(tr("E&xpires:"), expiresEdit);
    form->addRow(QString(), neverExpiresBox);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ChangeExpiryDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

ChangeExpiryDialog::~ChangeExpiryDialog() = default;

QDateTime ChangeExpiryDialog::expires() const
{
    // The end of the chosen day, so the key is still good on that date; a few minutes before
    // midnight, because the engine counts the seconds from its own, later start.
    return neverExpiresBox->isChecked() ? QDateTime() : expiresEdit->date().endOfDay().addSecs(-300);
}

void ChangeExpiryDialog::accept()
{
    if (!neverExpiresBox->isChecked() && expiresEdit->date() <= QDate::currentDate()) {
        QMessageBox::warning(this, windowTitle(), tr("Choose a date after today."));
        return;
    }
    QDialog::accept();
}
