#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the name and e-mail of a further user id, checked as for a new key pair.
class AddUserIdDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AddUserIdDialog(const QString &keyName, QWidget *parent = nullptr);
    ~AddUserIdDialog() override;

    QString name() const;
    QString email() const;
    // Why a name and an e-mail cannot make a user id; empty when they can.
    static QString problem(const QString &name, const QString &email);

public slots:
    void accept() override;

private:
    QLineEdit *nameEdit = nullptr;
    QLineEdit *emailEdit = nullptr;
};
