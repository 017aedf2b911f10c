#pragma once

#include <QDialog>

class QLineEdit;

// The key server that lookups, refreshes and publishing use: GnuPG's own setting.
class KeyServerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KeyServerDialog(const QString &server, QWidget *parent = nullptr);
    QString server() const;

private:
    QLineEdit *m_server = nullptr;
};
