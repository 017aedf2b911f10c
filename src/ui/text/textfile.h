#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// How a text file's bytes map to the editor's text and back: its encoding and its line ends.
// A file decoded and encoded again without changes gives back the same bytes.
class TextFile
{
public:
    enum class Encoding { Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom, Latin1 };
    enum class LineEnd : char { Lf, CrLf, Cr, ParagraphSeparator };

    // A new document: UTF-8 without a byte-order mark, LF line ends.
    TextFile() = default;

    // Detects the encoding and line ends of bytes; text gets "\n" for every line end.
    static TextFile decode(const QByteArray &bytes, QString *text);
    // text with "\n" line ends, written the way the decoded file was.
    QByteArray encode(const QString &text) const;

    Encoding encoding() const { return m_encoding; }
    // Whether the file's encoding can hold every character of text (only Latin-1 cannot).
    bool canEncode(const QString &text) const;
    // Writes in another encoding from now on, with the same line ends.
    void setEncoding(Encoding encoding) { m_encoding = encoding; }
    // Whether the text holds only what the editor keeps as it is; otherwise saving changes the file.
    bool isFaithful() const { return m_faithful; }

private:
    Encoding m_encoding = Encoding::Utf8;
    bool m_faithful = true;
    LineEnd m_lineEnd = LineEnd::Lf;
    // The file's own line ends in order, kept only when they are mixed; lines past the
    // recorded ones get m_lineEnd.
    std::vector<LineEnd> m_lineEnds;
};
