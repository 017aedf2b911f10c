/*
 * Chooses colours that stay readable on the palette in use. Both choosers first settle a text
 * colour, taking black or white when the palette's own falls short, then step through mixes until
 * one passes the contrast threshold. When none passes, they fall back to the untinted background
 * or the settled text colour.
 */
#include "palettecolours.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double readable = 4.5;

double luminance(const QColor &colour)
{
    // Undoes the sRGB gamma, so that the weights below apply to linear light.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mixed(const QColor &from, const QColor &to, double amount)
{
    const QColor a = from.toRgb(), b = to.toRgb();
    const auto mix = [amount](double x, double y) { return x + (y - x) * amount; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())));
}

// Black or white, whichever reads better on background: for a palette whose own text does not.
QColor plainTextOn(const QColor &background)
{
    return contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background) ? QColor(Qt::black)
                                                                                        : QColor(Qt::white);
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White and
    // black give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ColourPair tinted(const QColor &tint, const QPalette &palette, QPalette::ColorRole background, QPalette::ColorRole text,
                  double strength)
{
    const QColor base = palette.color(background);
    QColor fore = palette.color(text);
    if (contrastRatio(fore, base) < readable)
        fore = plainTextOn(base);
    // A strength of 0.25 is tried first, then 0.20, 0.15 and so on down.
    for (double amount = strength; amount > 0.0; amount -= 0.05) {
        const QColor back = mixed(base, tint, amount);
        if (contrastRatio(fore, back) >= readable)
            return {back, fore};
    }
    return {base, fore};
}

QColor readableTint(const QColor &tint, const QPalette &palette, QPalette::ColorRole background,
                    QPalette::ColorRole text)
{
    const QColor base = palette.color(background);
    QColor fore = palette.color(text);
    if (contrastRatio(fore, base) < readable)
        fore = plainTextOn(base);
    // Zero comes first, so a tint that already reads is kept unmixed.
    for (double amount = 0.0; amount < 1.0; amount += 0.1) {
        const QColor candidate = mixed(tint, fore, amount);
        if (contrastRatio(candidate, base) >= readable)
            return candidate;
    }
    return fore;
}

} // namespace velmora
