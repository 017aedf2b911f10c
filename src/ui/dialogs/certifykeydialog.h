#pragma once

#include "cryptcore.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

// What certifying a key vouches for: its user ids, the fingerprint compared with its owner, the
// own key that certifies, and whether the certification stays in this keyring.
class CertifyKeyDialog : public QDialog
{
    Q_OBJECT

public:
    struct Signer
    {
        QString fingerprint;
        QString label; // "Name <mail> 0xID"
    };

    CertifyKeyDialog(const velmora::KeyDetails &key, const QList<Signer> &signers, QWidget *parent = nullptr);
    ~CertifyKeyDialog() override;

    QStringList userIds() const;
    QString signerFingerprint() const;
    bool localOnly() const;

private:
    void updateOk();

    QListWidget *m_userIds = nullptr;
    QComboBox *m_certifyWith = nullptr;
    QCheckBox *m_localOnly = nullptr;
    QCheckBox *m_compared = nullptr;
    QPushButton *m_ok = nullptr;
    QList<Signer> m_signers;
};
