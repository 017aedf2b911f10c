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
    // Shows the key as it is now, after a change.
    void setDetails(const velmora::KeyDetails &details);

private:
    void build(const velmora::KeyDetails &details);

    QString m_fingerprint;
};
