#pragma once

#include <QColor>
#include <QPalette>

namespace velmora {

// A background and the text over it, chosen together.
struct ColourPair
{
    QColor background;
    QColor text;
};

// WCAG's contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);
// tint mixed into the palette's background (as a message bar mixes it into the window colour),
// with the palette's text over it; the mix is thinned until the text reads at 4.5:1 at least.
ColourPair tinted(const QColor &tint, const QPalette &palette, QPalette::ColorRole background = QPalette::Window,
                  QPalette::ColorRole text = QPalette::WindowText, double strength = 0.25);
// tint as a text colour on the palette's background, drawn toward the palette's own text colour
// until it reads at 4.5:1 at least.
QColor readableTint(const QColor &tint, const QPalette &palette, QPalette::ColorRole background = QPalette::Window,
                    QPalette::ColorRole text = QPalette::WindowText);

} // namespace velmora
