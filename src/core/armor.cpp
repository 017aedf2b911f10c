#include "armor.h"

#include <QRegularExpression>
#include <QStringList>

namespace velmora {

namespace {

struct Line
{
    qsizetype start = 0;
    qsizetype end = 0; // before the line end
};

QList<Line> splitLines(const QString &text)
{
    QList<Line> lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        Line line;
        line.start = start;
        line.end = nl < 0 ? text.size() : nl;
        lines.append(line);
        if (nl < 0)
            break;
        start = nl + 1;
    }
    return lines;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

QStringView trimmedEnd(QStringView line)
{
    qsizetype size = line.size();
    while (size > 0 && isBlank(line.at(size - 1)))
        --size;
    return line.left(size);
}

// The quoting of the begin line: how many ">" and how much indentation after them.
struct Quoting
{
    int depth = 0;
    qsizetype indent = 0;
};

Quoting quotingOf(QStringView prefix)
{
    Quoting q;
    qsizetype afterLast = 0;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (prefix.at(i) == QLatin1Char('>')) {
            ++q.depth;
            afterLast = i + 1;
        }
    }
    q.indent = prefix.size() - afterLast;
    // The one blank a mail program puts after its ">" belongs to the quoting, not to the text.
    if (q.depth > 0 && q.indent > 0)
        --q.indent;
    return q;
}

// The line without the quoting of its block; false when the line is not quoted as deeply.
bool unquote(QStringView line, const Quoting &q, QStringView &rest)
{
    qsizetype i = 0;
    for (int level = 0; level < q.depth; ++level) {
        while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
            ++i;
        if (i >= line.size() || line.at(i) != QLatin1Char('>'))
            return false;
        ++i;
    }
    if (q.depth > 0 && i < line.size() && line.at(i) == QLatin1Char(' '))
        ++i;
    for (qsizetype n = 0;
         n < q.indent && i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')); ++n)
        ++i;
    rest = line.mid(i);
    return true;
}

const QRegularExpression &beginPattern()
{
    static const QRegularExpression re(QStringLiteral("^([\\t >]*)-----BEGIN PGP ([A-Z ]+)-----$"));
    return re;
}

} // namespace

bool containsArmorStart(const QString &text)
{
    return text.contains(QLatin1String("-----BEGIN PGP "));
}

QList<ArmorBlock> findArmorBlocks(const QString &text)
{
    QList<ArmorBlock> blocks;
    const QList<Line> lines = splitLines(text);
    for (qsizetype first = 0; first < lines.size(); ++first) {
        const QStringView beginLine =
            trimmedEnd(QStringView(text).mid(lines.at(first).start, lines.at(first).end - lines.at(first).start));
        const QRegularExpressionMatch begin = beginPattern().match(beginLine.toString());
        if (!begin.hasMatch())
            continue;
        ArmorBlock block;
        block.kind = begin.captured(2);
        block.prefix = begin.captured(1);
        block.start = lines.at(first).start + begin.capturedLength(1);
        const Quoting quoting = quotingOf(block.prefix);
        // A clear-signed text ends with the armor of its signature.
        const QString endKind =
            block.kind == QLatin1String("SIGNED MESSAGE") ? QStringLiteral("SIGNATURE") : block.kind;
        const QString endLine = QStringLiteral("-----END PGP ") + endKind + QStringLiteral("-----");

        QString cleaned = QStringLiteral("-----BEGIN PGP ") + block.kind + QStringLiteral("-----\n");
        qsizetype last = -1;
        for (qsizetype i = first + 1; i < lines.size(); ++i) {
            QStringView rest;
            const QStringView raw = QStringView(text).mid(lines.at(i).start, lines.at(i).end - lines.at(i).start);
            if (!unquote(trimmedEnd(raw), quoting, rest))
                break;
            cleaned += rest;
            cleaned += QLatin1Char('\n');
            if (rest == endLine) {
                last = i;
                break;
            }
        }
        if (last < 0)
            continue;
        block.length =
            lines.at(last).start +
            trimmedEnd(QStringView(text).mid(lines.at(last).start, lines.at(last).end - lines.at(last).start)).size() -
            block.start;
        block.cleaned = cleaned.toUtf8();
        blocks.append(block);
        first = last;
    }
    return blocks;
}

QString replaceArmorBlocks(const QString &text, const QList<ArmorBlock> &blocks, const QStringList &replacements)
{
    QString result;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < blocks.size() && i < replacements.size(); ++i) {
        const ArmorBlock &block = blocks.at(i);
        result += QStringView(text).mid(pos, block.start - pos);
        QString replacement = replacements.at(i);
        // The block's own line end follows it.
        if (replacement.endsWith(QLatin1Char('\n')))
            replacement.chop(1);
        if (!block.prefix.isEmpty())
            replacement.replace(QLatin1Char('\n'), QLatin1Char('\n') + block.prefix);
        result += replacement;
        pos = block.start + block.length;
    }
    result += QStringView(text).mid(pos);
    return result;
}

} // namespace velmora
