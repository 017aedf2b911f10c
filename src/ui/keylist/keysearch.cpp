#include "keysearch.h"

#include "cryptcontext.h"

namespace {

constexpr char16_t combiningDiaeresis = 0x0308;
constexpr char16_t sharpS = 0x00df;

// The text folded twice over: with accents dropped, and with a diaeresis on a, o or u written as
// a following "e", as German does when umlauts are not at hand.
bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

void fold(const QString &text, QString &plain, QString &spelt)
{
    // Most user ids need no decomposition; a thousand rows are folded at every fill.
    if (isAscii(text)) {
        const QString lower = text.toLower();
        plain += lower;
        spelt += lower;
        return;
    }
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    plain.reserve(plain.size() + decomposed.size());
    spelt.reserve(spelt.size() + decomposed.size() + 4);
    QChar previous;
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) {
            if (c.unicode() == combiningDiaeresis &&
                (previous == QLatin1Char('a') || previous == QLatin1Char('o') || previous == QLatin1Char('u')))
                spelt += QLatin1Char('e');
            continue;
        }
        const QChar folded = c.toCaseFolded();
        if (folded.unicode() == sharpS) {
            plain += QLatin1String("ss");
            spelt += QLatin1String("ss");
        } else {
            plain += folded;
            spelt += folded;
        }
        previous = folded;
    }
}

} // namespace

QString foldedForSearch(const QString &text)
{
    QString plain;
    QString spelt;
    fold(text, plain, spelt);
    return plain;
}

QString keySearchText(const KeyInfo &key)
{
    QString plain;
    QString spelt;
    fold(key.name + QLatin1Char(' ') + key.email, plain, spelt);
    if (spelt != plain)
        plain += QLatin1Char('\n') + spelt;
    plain += QLatin1Char('\n') + foldedForSearch(key.keyId) + QLatin1Char('\n') + foldedForSearch(key.fingerprint);
    return plain;
}

QStringList searchWords(const QString &typed)
{
    QStringList words = foldedForSearch(typed).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words) {
        if (word.size() > 2 && word.startsWith(QLatin1String("0x")))
            word.remove(0, 2);
    }
    return words;
}

bool matchesAllWords(const QString &text, const QStringList &words)
{
    for (const QString &word : words) {
        if (!text.contains(word))
            return false;
    }
    return true;
}
