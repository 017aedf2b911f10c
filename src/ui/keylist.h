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

// The keyring's keys with tick boxes: the recipients of the next encryption.
class KeyList : public QWidget
{
    Q_OBJECT

public:
    explicit KeyList(QWidget *parent = nullptr);
    ~KeyList() override;

    void setIconPath(const QString &path);
    void setCryptContext(CryptContext *context);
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

    CryptContext *cryptContext = nullptr;
    QListWidget *listWidget = nullptr;
    QStringList keyIds;
    QPushButton *deleteButton = nullptr;
    QAction *deleteKeyAct = nullptr;
    QString iconPath;
};
