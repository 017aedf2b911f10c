#pragma once

#include <QObject>
#include <QPointer>

class KeyList;
class QAction;
class LookUpKeyCommand;
class QLineEdit;
class QListWidget;
class QPushButton;

// Under the key list's search field: when the keyring has no key for an e-mail address typed
// there, a button offers to look it up. Nothing is looked up until it is pressed.
class LookUpOffer : public QObject
{
    Q_OBJECT

public:
    LookUpOffer(KeyList *keyList, LookUpKeyCommand *command);

private:
    void update();

    QPointer<QLineEdit> m_filter;
    QPointer<QListWidget> m_list;
    QPushButton *m_button = nullptr;
    QPointer<QAction> m_action;
    QString m_address;
};
