#pragma once

#include "cryptcore.h"

#include <QDialog>

// One key as the engine sees it: user ids, fingerprint, subkeys, dates, validity and marks.
class KeyDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KeyDetailsDialog(const velmora::KeyDetails &details, QWidget *parent = nullptr);
    ~KeyDetailsDialog() override;

    QString fingerprint() const { return m_fingerprint; }
    // The key as the keyring has it now (after a certification or a change of expiry, say).
    void updateDetails(const velmora::KeyDetails &details);

signals:
    void certifyRequested(const QString &fingerprint);

private:
    void build(const velmora::KeyDetails &details);

    QString m_fingerprint;
};
