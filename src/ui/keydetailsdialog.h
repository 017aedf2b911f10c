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
};
