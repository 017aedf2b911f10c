/*
 * Lets the user edit the key server's address. The dialog neither stores nor contacts the server:
 * the caller passes the present one in and reads server() after the dialog is accepted.
 */
#include "keyserverdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KeyServerDialog::KeyServerDialog(const QString &server, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("keyServerDialog"));
    setWindowTitle(tr("Key Server"));
    auto *intro = new QLabel(tr("Keys are looked up, refreshed and published on this server, for example "
                                "hkps://keys.openpgp.org. It learns whose keys you look for."),
                             this);
    intro->setWordWrap(true);
    m_server = new QLineEdit(server, this);
    m_server->setObjectName(QStringLiteral("keyServer"));
    m_server->setMinimumWidth(320);
    auto *form = new QFormLayout;
    form->addRow(tr("&Key server:"), m_server);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Uses the trimmed text, so a field with only spaces keeps OK disabled. The form of the
    // address is not checked. The call needs "this->" because the constructor's parameter has the
    // same name.
    const auto check = [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!this->server().isEmpty());
    };
    connect(m_server, &QLineEdit::textChanged, this, check);
    // The first text was set before the signal was connected, so the button's state has to be
    // worked out once by hand.
    check();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString KeyServerDialog::server() const
{
    return m_server->text().trimmed();
}
