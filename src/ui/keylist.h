#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QContextMenuEvent;
class QListWidget;
class QPushButton;
class CryptContext;
class OperationRunner;
struct KeyInfo;

// The keyring's keys with tick boxes: the recipients of the next encryption.
class KeyList : public QWidget
{
    Q_OBJECT

public:
    explicit KeyList(QWidget *parent = nullptr);
    ~KeyList() override;

    void setIconPath(const QString &path);
    void setCryptContext(CryptContext *context);
    // Later refreshes and deletions run through runner, in the background; without one they
    // run at once.
    void setOperationRunner(OperationRunner *runner);
    void refresh();
    QStringList checkedKeyIds() const;
    QStringList selectedKeyIds() const;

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
    QPushButton *deleteButton = nullptr;
    QAction *deleteKeyAct = nullptr;
    QString iconPath;
};
