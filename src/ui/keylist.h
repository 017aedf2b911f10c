#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "cryptcontext.h"

class QAction;
class QLabel;
class QContextMenuEvent;
class QListWidget;
class QPushButton;
class CryptContext;
class OperationRunner;
class SelfKeyChoice;
struct KeyInfo;

// The keyring's keys with tick boxes: the recipients of the next encryption.
class KeyList : public QWidget
{
    Q_OBJECT

public:
    // Set on rows of keys nobody certified (see isUncertified); drawn as a mark beside the row.
    static constexpr int UncertifiedRole = Qt::UserRole + 2;
    // Set on rows whose key expires soon or has expired (see expiryWarning()).
    static constexpr int expiryWarningRole = Qt::UserRole + 3;

    explicit KeyList(QWidget *parent = nullptr);
    ~KeyList() override;

    void setIconPath(const QString &path);
    void setCryptContext(CryptContext *context);
    // Later refreshes and deletions run through runner, in the background; without one they
    // run at once.
    void setOperationRunner(OperationRunner *runner);
    void refresh();
    QStringList checkedKeyIds() const;
    // The keys of the ticked rows, in row order.
    QList<KeyInfo> checkedKeys() const;
    QStringList selectedKeyIds() const;
    QList<KeyInfo> keys() const { return keyInfos; }
    // The highlighted key, else the one ticked key; false when there is neither.
    [[nodiscard]] bool currentKey(KeyInfo &key) const;
    // "Name <mail>: reason" for the first ticked key that cannot encrypt; empty when all can.
    QString unusableCheckedKey() const;
    // "Also encrypt for me" under the list.
    SelfKeyChoice *selfKeyChoice() const { return selfChoice; }
    // Commands on a key, offered in the context menu after its own entries.
    void setKeyActions(const QList<QAction *> &actions);

signals:
    // A row was double-clicked.
    void keyActivated(const QString &fingerprint);
    // A refresh has ended (its rows are in place, or a cancelled one left the old ones).
    void refreshed();
    // What currentKey() gives may have changed: the highlight, a tick or the rows did.
    void currentKeyChanged();
    // A deletion has ended with count keys gone from the keyring.
    void keysDeleted(int count);

public slots:
    void deleteKeys();
    void deleteKey();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void createActions();
    void deleteRows(const QList<int> &rows);
    [[nodiscard]] bool confirmDeletion(const QList<int> &rows);
    void fill(const QList<KeyInfo> &keys);
    void setLocked(bool locked);

    CryptContext *cryptContext = nullptr;
    OperationRunner *runner = nullptr;
    bool locked = false;
    QListWidget *listWidget = nullptr;
    QStringList keyIds;
    QList<KeyInfo> keyInfos;
    QLabel *emptyLabel = nullptr;
    QPushButton *deleteButton = nullptr;
    QAction *deleteKeyAct = nullptr;
    SelfKeyChoice *selfChoice = nullptr;
    QList<QAction *> keyActions;
    QString iconPath;
};
