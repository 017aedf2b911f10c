#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QPlainTextEdit;
class QWidget;
class KeyList;
class OperationRunner;
class ZidIva;

// "velmora --self-test KEYFILE": drives the shown window the way a user would (makes a key pair,
// encrypts to it and decrypts, encrypts and decrypts with a password, imports KEYFILE from the
// editor), prints each step and ends. It touches only a keyring whose secret keys are all its
// own, so it cannot add keys to someone's real keyring by mistake.
class SelfTest : public QObject
{
    Q_OBJECT

public:
    // The key file to import when arguments ask for the self-test (exactly "--self-test FILE"
    // after the program name), else empty.
    static QString keyFileFrom(const QStringList &arguments);

    SelfTest(ZidIva &window, const QString &keyFile);

    // Runs every step; the exit code: 0 when all passed, 1 when one failed, 2 when refused.
    int run();

private:
    // Answers whichever modal dialog the running step opened.
    void answerDialog();
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    // Triggers the window's action and waits until its operation and the key list's refresh end.
    bool runAction(const char *actionName);
    // Says why, closes the window and returns the exit code of a failure.
    int fail(const QString &why);
    void say(const QString &line);
    QString ownKeyFingerprint(const QStringList &except) const;

    ZidIva &m_window;
    QString m_keyFile;
    QPlainTextEdit *m_edit = nullptr;
    KeyList *m_keyList = nullptr;
    OperationRunner *m_runner = nullptr;
    QTimer m_answerer;
    // The dialogs answered so far (a message box may open on top of one that refused its answer).
    QList<QPointer<QWidget>> m_answered;
    // What the dialogs of the running step are answered with.
    QByteArray m_password;
    QString m_problem;
};
