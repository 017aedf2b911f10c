#pragma once

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QDateEdit;

// Asks for a key's new expiry date, or none; a date that is not in the future is refused.
class ChangeExpiryDialog : public QDialog
{
    Q_OBJECT

public:
    // current: the key's expiry now (invalid: never).
    explicit ChangeExpiryDialog(const QString &keyName, const QDateTime &current, QWidget *parent = nullptr);
    ~ChangeExpiryDialog() override;

    // The end of the chosen day; invalid when the key is never to expire.
    QDateTime expires() const;

public slots:
    void accept() override;

private:
    QDateEdit *expiresEdit = nullptr;
    QCheckBox *neverExpiresBox = nullptr;
};
