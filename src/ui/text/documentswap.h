#pragma once

#include <QByteArray>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringDecoder>
#include <QTextOption>

#include "cryptcore.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class QPlainTextEdit;
class QTextDocument;
class QThread;

// Large texts reach the editor as a whole document built on a worker thread and put in with
// setDocument: filling the editor's own document costs the window thread a second for 10 MiB.
// The replaced document stays one undo step away (Undo brings it back, Redo the new one again,
// edits made in between are undone first).
class DocumentSwap : public QObject
{
    Q_OBJECT

public:
    // From this many characters on a text is built beside the editor.
    static constexpr qsizetype largeText = 1024 * 1024;

    // What a new document takes over from the editor's: font, tabs and wrapping, margin.
    struct Look
    {
        QFont font;
        QTextOption option;
        qreal margin = 4;
    };

    enum class History { KeepOld, Clear };

    explicit DocumentSwap(QPlainTextEdit *edit, QObject *parent = nullptr);
    ~DocumentSwap() override;

    Look look() const;
    // Builds a document of text for the editor on the calling thread and hands it to target.
    static QTextDocument *build(const QString &text, const Look &look, QThread *target);
    // The text as QPlainTextEdit::toPlainText gives it, from QTextDocument::toRawText; made in
    // place when raw is not shared. With engine, raw's engineText() is kept there too, unless it
    // is the result itself (raw has no character but the block breaks that the two tell apart).
    static QString plainText(QString raw, QString *engine = nullptr);
    // The text as the engine gets it, from QTextDocument::toRawText: only the breaks between
    // blocks become "\n"; no-break spaces and line separators stay, or signatures over them break.
    static QString engineText(QString raw);
    // engineText(raw) in UTF-8, made in one go.
    static QByteArray engineBytes(QStringView raw);

    // Shows document (which this object now owns) with the cursor at position.
    void swapIn(QTextDocument *document, History history, int position = 0);
    void undo();
    void redo();

signals:
    // The editor shows another document.
    void swapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool canUndoBySwap() const;
    bool canRedoBySwap() const;
    void show(QTextDocument *document, int position);
    // Shows the document held in shown (the way back or forward) and keeps the current one in
    // keeper for the way in the other direction.
    void showKept(QPointer<QTextDocument> &shown, QPointer<QTextDocument> &keeper);
    void dropOld();
    void dropNew();
    void watch(QTextDocument *document);

    QPlainTextEdit *m_edit;
    // The document the last swap replaced, while the new one is shown.
    QPointer<QTextDocument> m_old;
    // The new document after an undo brought the old one back.
    QPointer<QTextDocument> m_new;
};

// Output of an engine run turned into the editor's document as it arrives, on a thread of its own
// beside the engine's. Only text that decodes as UTF-8 as a whole is built early; anything else is
// built from all the bytes once the run is over, the way the editor shows them.
class PreparedText
{
public:
    explicit PreparedText(const DocumentSwap::Look &look, QThread *target);
    ~PreparedText();

    // Output past bytes is not for the editor: nothing is built of it, and what was is dropped,
    // so a text refused for its size costs no document several times as large. Before the run.
    void setLimit(qint64 bytes) { m_limit = bytes; }
    // options with the engine's output coming here as it is written.
    velmora::RunOptions streaming(const velmora::RunOptions &options);
    // On the worker: all the output so far (shorter than before when the engine started anew).
    void feed(const QByteArray &soFar);
    // On the worker, once the run is over: the bytes to show (empty when nothing is).
    void finish(const QByteArray &bytes);
    // finish() with a result's output, when it succeeded; gives the result back.
    template<typename Result> Result finished(Result result, QByteArray Result::*output)
    {
        finish(result.ok() ? result.*output : QByteArray());
        return result;
    }
    // On the worker: a document of text, whatever its size.
    void finishText(const QString &text);
    // On the GUI thread: the document of bytes if one was built for them, else null (the caller owns it).
    QTextDocument *take(const QByteArray &bytes, bool *marked);
    // On the GUI thread: the document finishText() built (the caller owns it).
    QTextDocument *takeDocument();

private:
    struct Piece
    {
        QByteArray bytes;
        bool restart = false;
    };

    void startBuilding();
    void push(Piece piece);
    void buildPieces();
    void stopBuilding();
    void append(QString text, bool last);

    DocumentSwap::Look m_look;
    QThread *m_target;
    std::unique_ptr<QTextDocument> m_document;
    qsizetype m_fed = 0;
    qint64 m_limit = -1;
    bool m_overLimit = false;
    // The builder's own while it runs.
    QStringDecoder m_decoder;
    QString m_carry;
    bool m_streamBroken = false;
    // Blocks from the first on that have their layout objects.
    int m_laidOut = 0;
    std::thread m_builder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Piece> m_pieces;
    bool m_closing = false;
    QByteArray m_builtFrom;
    bool m_marked = false;
};
