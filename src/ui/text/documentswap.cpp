#include "documentswap.h"

#include "textbytes.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>

#include <cstring>
#include <functional>

namespace {

// Output is added to the document in pieces of about this size, not for every write of the engine.
constexpr qsizetype feedPiece = 64 * 1024;

void appendText(QTextDocument *document, const QString &text)
{
    if (text.isEmpty())
        return;
    QTextCursor cursor(document);
    // Inside an edit block a cursor lays out no line: text laid out here would keep this thread's
    // fonts, which end with the thread.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    cursor.endEditBlock();
}

// Gives the blocks from number from on their layout objects, empty (no line is laid out, so no
// font of this thread stays in them): the editor would make them all on the GUI thread when it
// takes the document. Stops early once stop() says so (asked every few hundred blocks); returns
// the number of the first block left without one.
int makeLayouts(QTextDocument *document, int from, const std::function<bool()> &stop = nullptr)
{
    int number = from;
    for (QTextBlock block = document->findBlockByNumber(from); block.isValid(); block = block.next(), ++number) {
        if (stop && number % 256 == 0 && number > from && stop())
            return number;
        block.layout();
    }
    return number;
}

// Whether bytes end inside a UTF-8 sequence, which a decoder that goes on keeps back.
bool endsInsideSequence(const QByteArray &bytes)
{
    for (qsizetype i = bytes.size() - 1, back = 1; i >= 0 && back <= 4; --i, ++back) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if ((b & 0xc0) == 0x80)
            continue;
        if (b < 0x80)
            return false;
        const int length = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
        return back < length;
    }
    return false;
}

QTextDocument *newDocument(const DocumentSwap::Look &look)
{
    // No layout while the text goes in: a cursor could lay out lines with this thread's fonts.
    auto *document = new QTextDocument;
    document->setDefaultFont(look.font);
    document->setDefaultTextOption(look.option);
    document->setDocumentMargin(look.margin);
    document->setUndoRedoEnabled(false);
    return document;
}

// A document built on a worker is used on the GUI thread; only its own thread can hand it over.
QTextDocument *handOver(QTextDocument *document, QThread *target)
{
    // The editor's layout goes through all lines when it comes in; here, not on the GUI thread. A
    // single line it would lay out at once, with this thread's fonts: that one gets it there.
    if (document->blockCount() > 1)
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    document->moveToThread(target);
    return document;
}

} // namespace

DocumentSwap::DocumentSwap(QPlainTextEdit *edit, QObject *parent) : QObject(parent), m_edit(edit)
{
    m_edit->installEventFilter(this);
    watch(m_edit->document());
    // Whichever document is saved, the other no longer matches the file.
    connect(m_edit, &QPlainTextEdit::modificationChanged, this, [this](bool modified) {
        if (modified)
            return;
        if (m_old)
            m_old->setModified(true);
        if (m_new)
            m_new->setModified(true);
    });
}

DocumentSwap::~DocumentSwap() = default;

DocumentSwap::Look DocumentSwap::look() const
{
    const QTextDocument *document = m_edit->document();
    return Look{document->defaultFont(), document->defaultTextOption(), document->documentMargin()};
}

QTextDocument *DocumentSwap::build(const QString &text, const Look &look, QThread *target)
{
    QTextDocument *document = newDocument(look);
    appendText(document, text);
    makeLayouts(document, 0);
    return handOver(document, target);
}

QString DocumentSwap::plainText(QString raw, QString *engine)
{
    if (engine)
        engine->clear();
    // What QTextDocument::toPlainText does to the raw text. Every character it changes is at or
    // above a no-break space; most text has none of them but the block breaks, and whole words of
    // four characters below that are passed over at once.
    char16_t *data = reinterpret_cast<char16_t *>(raw.data());
    const qsizetype size = raw.size();
    constexpr quint64 high = 0xff80ff80ff80ff80ULL;
    for (qsizetype i = 0; i < size; ++i) {
        if (i + 4 <= size) {
            quint64 word;
            std::memcpy(&word, data + i, sizeof word);
            if (!(word & high)) {
                i += 3;
                continue;
            }
        }
        const char16_t c = data[i];
        if (c < QChar::Nbsp)
            continue;
        char16_t plain = c;
        switch (c) {
        case 0xfdd0: // beginning and end of a frame
        case 0xfdd1:
        case QChar::LineSeparator:
            plain = u'\n';
            break;
        case QChar::ParagraphSeparator:
            data[i] = u'\n';
            continue;
        case QChar::Nbsp:
            plain = u' ';
            break;
        default:
            continue;
        }
        // From here on the engine's text is no longer the plain text with its breaks: the rest of
        // it is raw, and its block breaks become line ends as it is made.
        if (engine && engine->isNull()) {
            QString rest = raw;
            rest.detach();
            *engine = engineText(std::move(rest));
        }
        data[i] = plain;
    }
    return raw;
}

QString DocumentSwap::engineText(QString raw)
{
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

QByteArray DocumentSwap::engineBytes(QStringView raw)
{
    QByteArray bytes = raw.toUtf8();
    // A paragraph separator is E2 80 A9 in UTF-8, and no other character holds those bytes.
    const char separator[] = "\xe2\x80\xa9";
    qsizetype from = bytes.indexOf(separator);
    if (from < 0)
        return bytes;
    char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype to = from;
    while (from < size) {
        const char *next = static_cast<const char *>(std::memchr(data + from, '\xe2', size_t(size - from)));
        const qsizetype at = next ? next - data : size;
        std::memmove(data + to, data + from, size_t(at - from));
        to += at - from;
        from = at;
        if (from >= size)
            break;
        if (from + 2 < size && data[from + 1] == '\x80' && data[from + 2] == '\xa9') {
            data[to++] = '\n';
            from += 3;
        } else {
            data[to++] = data[from++];
        }
    }
    bytes.truncate(to);
    return bytes;
}

void DocumentSwap::swapIn(QTextDocument *document, History history, int position)
{
    QTextDocument *old = m_edit->document();
    dropNew();
    dropOld();
    // The editor deletes a document it is the parent of when another one comes in.
    old->setParent(this);
    if (history == History::KeepOld) {
        // The new text takes the place of everything that could be redone.
        old->clearUndoRedoStacks(QTextDocument::RedoStack);
        m_old = old;
    }
    document->setParent(this);
    if (!document->findChild<QPlainTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setModified(history == History::KeepOld);
    watch(document);
    show(document, position);
    if (history == History::Clear)
        delete old;
    emit swapped();
}

void DocumentSwap::undo()
{
    if (!canUndoBySwap()) {
        m_edit->undo();
        return;
    }
    showKept(m_old, m_new);
}

void DocumentSwap::redo()
{
    if (!canRedoBySwap()) {
        m_edit->redo();
        return;
    }
    showKept(m_new, m_old);
}

void DocumentSwap::showKept(QPointer<QTextDocument> &shown, QPointer<QTextDocument> &keeper)
{
    QTextDocument *current = m_edit->document();
    QTextDocument *next = shown;
    shown = nullptr;
    if (!current->isModified())
        next->setModified(true);
    keeper = current;
    show(next, 0);
    emit swapped();
}

bool DocumentSwap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool undoKey = key->matches(QKeySequence::Undo) && canUndoBySwap();
        const bool redoKey = key->matches(QKeySequence::Redo) && canRedoBySwap();
        if (undoKey || redoKey) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                undoKey ? undo() : redo();
            return event->type() == QEvent::KeyPress;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool DocumentSwap::canUndoBySwap() const
{
    return m_old && !m_edit->isReadOnly() && !m_edit->document()->isUndoAvailable();
}

bool DocumentSwap::canRedoBySwap() const
{
    return m_new && !m_edit->isReadOnly() && !m_edit->document()->isRedoAvailable();
}

void DocumentSwap::show(QTextDocument *document, int position)
{
    // A text longer than the editor brings in its scroll bar, and the narrower editor would lay out
    // every line a second time: the bar comes first, while the old text is shown.
    const int lines = m_edit->viewport()->height() / qMax(1, m_edit->fontMetrics().lineSpacing()) + 1;
    const bool barFirst = m_edit->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                          !m_edit->verticalScrollBar()->isVisibleTo(m_edit) && document->blockCount() > lines;
    if (barFirst)
        m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setDocument(document);
    if (barFirst)
        m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QTextCursor cursor(document);
    cursor.setPosition(qBound(0, position, document->characterCount() - 1));
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
}

void DocumentSwap::dropOld()
{
    delete m_old.data();
}

void DocumentSwap::dropNew()
{
    delete m_new.data();
}

void DocumentSwap::watch(QTextDocument *document)
{
    // A new edit makes the undone document unreachable, as it would make an undone edit.
    connect(document, &QTextDocument::undoCommandAdded, this, [this, document] {
        if (document == m_edit->document())
            dropNew();
    });
    // setPlainText and the like clear the history: nothing before them can come back.
    connect(document, &QTextDocument::contentsChanged, this, [this, document] {
        if (document == m_edit->document() && !document->isUndoAvailable() && !document->isRedoAvailable()) {
            dropOld();
            dropNew();
        }
    });
}

PreparedText::PreparedText(const DocumentSwap::Look &look, QThread *target)
    : m_look(look), m_target(target), m_decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
{
}

PreparedText::~PreparedText()
{
    stopBuilding();
    // A document handed over but never taken: it belongs to the GUI thread now, so it goes there.
    if (m_document && m_document->thread() != QThread::currentThread())
        m_document.release()->deleteLater();
}

velmora::RunOptions PreparedText::streaming(const velmora::RunOptions &options)
{
    velmora::RunOptions streamed = options;
    streamed.outputWritten = [this](const QByteArray &soFar) { feed(soFar); };
    // The builder and its document are ready before the engine writes: the first piece is the one
    // the rest waits behind.
    startBuilding();
    return streamed;
}

void PreparedText::finishText(const QString &text)
{
    m_document.reset(DocumentSwap::build(text, m_look, m_target));
    m_builtFrom.clear();
}

QTextDocument *PreparedText::takeDocument()
{
    if (!m_document || m_document->thread() != QThread::currentThread())
        return nullptr;
    return m_document.release();
}

void PreparedText::feed(const QByteArray &soFar)
{
    if (soFar.size() < m_fed) {
        m_fed = 0;
        m_overLimit = false;
        push(Piece{QByteArray(), true});
    }
    if (m_overLimit)
        return;
    if (m_limit >= 0 && soFar.size() > m_limit) {
        m_overLimit = true;
        if (m_builder.joinable())
            push(Piece{QByteArray(), true});
        return;
    }
    if (soFar.size() - m_fed < feedPiece)
        return;
    // A copy (sliced() copies): the engine goes on writing into soFar while the piece is built.
    Piece piece{soFar.sliced(m_fed), false};
    m_fed = soFar.size();
    startBuilding();
    push(std::move(piece));
}

void PreparedText::startBuilding()
{
    if (m_builder.joinable())
        return;
    m_document.reset(newDocument(m_look));
    m_builder = std::thread([this] { buildPieces(); });
}

void PreparedText::push(Piece piece)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pieces.push_back(std::move(piece));
    }
    m_wake.notify_one();
}

void PreparedText::buildPieces()
{
    for (;;) {
        Piece piece;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_pieces.empty() || m_closing; });
            if (m_pieces.empty())
                return;
            piece = std::move(m_pieces.front());
            m_pieces.pop_front();
        }
        if (piece.restart) {
            m_laidOut = 0;
            if (m_document)
                m_document->clear();
            m_decoder.resetState();
            m_carry.clear();
            m_streamBroken = false;
            continue;
        }
        // Zero bytes cut the text, and broken UTF-8 may turn it all into Latin-1: known only at the end.
        if (m_streamBroken || piece.bytes.contains('\0')) {
            m_streamBroken = true;
            continue;
        }
        QString text = m_decoder.decode(piece.bytes);
        if (m_decoder.hasError()) {
            m_streamBroken = true;
            continue;
        }
        append(std::move(text), false);
        // Layout objects while the builder waits for the engine anyway; behind it, the text comes
        // first and the rest get them at the end.
        bool idle = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            idle = m_pieces.empty();
        }
        if (idle) {
            // Only until the next piece comes: the text goes in first, or it waits behind the layouts.
            const int reached = makeLayouts(m_document.get(), m_laidOut, [this] {
                const std::lock_guard<std::mutex> lock(m_mutex);
                return !m_pieces.empty() || m_closing;
            });
            // The last block grows with the next piece; its layout object stays as it is.
            m_laidOut = qMin(reached, qMax(0, m_document->blockCount() - 1));
        }
    }
}

void PreparedText::stopBuilding()
{
    if (!m_builder.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    m_builder.join();
}

void PreparedText::append(QString text, bool last)
{
    // A piece ends after a line break: one that ended inside CR LF would make two breaks of it.
    const qsizetype cut = last ? text.size() : text.lastIndexOf(QLatin1Char('\n')) + 1;
    if (!last && cut <= 0) {
        m_carry += text;
        return;
    }
    // Neither the piece nor the line carried over is copied into the other: the carried line goes
    // in on its own, unless it ends in a carriage return that the piece's line end belongs to.
    QString rest = cut < text.size() ? text.sliced(cut) : QString();
    text.truncate(cut);
    if (m_carry.endsWith(QLatin1Char('\r')))
        text.prepend(m_carry);
    else
        appendText(m_document.get(), m_carry);
    appendText(m_document.get(), text);
    m_carry = std::move(rest);
}

void PreparedText::finish(const QByteArray &bytes)
{
    stopBuilding();
    if (bytes.size() < DocumentSwap::largeText / 2 || m_overLimit || (m_limit >= 0 && bytes.size() > m_limit)) {
        m_document.reset();
        return;
    }
    bool whole = !m_streamBroken && m_document && m_fed <= bytes.size();
    if (whole) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(m_fed);
        QString text = m_decoder.decode(rest);
        // A sequence cut off at the end stays inside the decoder; the editor would mark it.
        whole = !rest.contains('\0') && !m_decoder.hasError() && !endsInsideSequence(bytes);
        if (whole)
            append(std::move(text), true);
    }
    if (!whole) {
        bool marked = false;
        const QString text = textFromBytes(bytes, &marked);
        m_document.reset(DocumentSwap::build(text, m_look, QThread::currentThread()));
        m_marked = marked;
    } else {
        makeLayouts(m_document.get(), m_laidOut);
        m_marked = false;
    }
    m_builtFrom = bytes;
    handOver(m_document.get(), m_target);
}

QTextDocument *PreparedText::take(const QByteArray &bytes, bool *marked)
{
    // Mostly the very same bytes, not a copy: no need to compare them.
    const bool same = m_builtFrom.isSharedWith(bytes) || m_builtFrom == bytes;
    if (!m_document || m_document->thread() != QThread::currentThread() || !same)
        return nullptr;
    *marked = m_marked;
    return m_document.release();
}
