// Draws the program's own icons (padlocks, key, application icon).
// Build: g++ -std=c++17 -fPIC drawicons.cpp $(pkg-config --cflags --libs Qt6Gui) -o drawicons
// Run:   QT_QPA_PLATFORM=offscreen ./drawicons ../icons ../res
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Paints a small set of icons as vector shapes and writes them to disk as PNG files plus one ICO.
// Each drawing function receives a painter and a side length s and gives coordinates and pen
// widths as fractions of s, so one recipe serves different sizes. A template helper makes a
// transparent image, opens an antialiased painter on it and runs the recipe, which main supplies
// as a lambda combining one or more shapes. Later shapes cover earlier ones, so the order of calls
// inside a lambda matters. The colours here are shared by the shapes.
const QColor outline(0x55, 0x57, 0x53);
const QColor gold1(0xfc, 0xe9, 0x4f), gold2(0xc4, 0xa0, 0x00);
const QColor steel1(0xee, 0xee, 0xec), steel2(0x88, 0x8a, 0x85);

QImage canvas(int size)
{
    // A QImage of a given size starts with uninitialised pixels, so the fill is needed before
    // anything is painted on it.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

void padlock(QPainter &p, qreal s, bool open)
{
    QPen pen(steel2, s * 0.09, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    const qreal l = s * 0.30, r = s * 0.70, top = s * 0.10, base = s * 0.46;
    const qreal lift = open ? s * 0.12 : 0;
    // When open, the left leg ends at 0.46 - 0.12 * 1.6 = 0.268 of s, clear of the body's top edge
    // at 0.45; closed, it reaches 0.46.
    shackle.moveTo(l, base - (open ? lift * 1.6 : 0));
    shackle.lineTo(l, top + s * 0.2 - lift);
    // Qt counts angles counterclockwise from three o'clock, so starting at 180 and sweeping -180
    // runs from the left leg over the top to the right one.
    shackle.arcTo(QRectF(l, top - lift, r - l, (r - l)), 180, -180);
    shackle.lineTo(r, base);
    p.drawPath(shackle);

    // The body is painted after the shackle so that it hides the round ends of the legs reaching
    // into it.
    QLinearGradient body(0, s * 0.45, 0, s * 0.92);
    body.setColorAt(0, gold1);
    body.setColorAt(1, gold2);
    p.setPen(QPen(outline, s * 0.03));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(s * 0.18, s * 0.45, s * 0.64, s * 0.47), s * 0.06, s * 0.06);
    p.setBrush(outline);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(s * 0.5, s * 0.63), s * 0.06, s * 0.06);
    p.drawRect(QRectF(s * 0.475, s * 0.63, s * 0.05, s * 0.15));
}

void key(QPainter &p, qreal s, qreal x, qreal y, qreal scale)
{
    p.save();
    // Translating before scaling keeps x and y in the caller's units; the restore at the end lets
    // a caller go on drawing in unscaled coordinates.
    p.translate(x, y);
    p.scale(scale, scale);
    QLinearGradient g(0, 0, s, s);
    g.setColorAt(0, gold1);
    g.setColorAt(1, gold2);
    p.setPen(QPen(outline, s * 0.035));
    p.setBrush(g);
    QPainterPath path;
    path.addEllipse(QPointF(s * 0.28, s * 0.5), s * 0.22, s * 0.22);
    QPainterPath shaft;
    shaft.addRect(QRectF(s * 0.45, s * 0.44, s * 0.48, s * 0.12));
    shaft.addRect(QRectF(s * 0.74, s * 0.56, s * 0.08, s * 0.14));
    shaft.addRect(QRectF(s * 0.86, s * 0.56, s * 0.07, s * 0.18));
    // Uniting the overlapping bow and shaft leaves a single outline with no line across the join.
    // Subtracting the hole keeps it transparent, where a painted circle would not.
    path = path.united(shaft);
    QPainterPath hole;
    hole.addEllipse(QPointF(s * 0.22, s * 0.5), s * 0.07, s * 0.07);
    p.drawPath(path.subtracted(hole));
    p.restore();
}

void arrow(QPainter &p, qreal s)
{
    p.setPen(QPen(QColor(0x2e, 0x34, 0x36), s * 0.03));
    p.setBrush(QColor(0x73, 0xd2, 0x16));
    QPolygonF poly;
    poly << QPointF(s * 0.62, s * 0.05) << QPointF(s * 0.82, s * 0.05) << QPointF(s * 0.82, s * 0.30)
         << QPointF(s * 0.95, s * 0.30) << QPointF(s * 0.72, s * 0.55) << QPointF(s * 0.49, s * 0.30)
         << QPointF(s * 0.62, s * 0.30);
    p.drawPolygon(poly);
}

void sheet(QPainter &p, qreal s)
{
    p.setPen(QPen(steel2, s * 0.025));
    p.setBrush(steel1);
    p.drawRect(QRectF(s * 0.14, s * 0.04, s * 0.62, s * 0.86));
    p.setPen(QPen(steel2, s * 0.02));
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(s * 0.22, s * (0.14 + i * 0.07)), QPointF(s * 0.68, s * (0.14 + i * 0.07)));
}

template<typename Draw> QImage draw(int size, Draw fn)
{
    QImage img = canvas(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    fn(p, qreal(size));
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString icons = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QString res = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(".");

    // Each icon at 1x and, as NAME@2x.png that QIcon picks up beside NAME.png, at 2x: drawn at
    // its size rather than scaled, so it is sharp on a screen of twice the density.
    const auto both = [&icons](const char *name, auto fn) {
        draw(32, fn).save(icons + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        draw(64, fn).save(icons + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("@2x.png"));
    };
    both("encrypted", [](QPainter &p, qreal s) { padlock(p, s, false); });
    both("decrypted", [](QPainter &p, qreal s) { padlock(p, s, true); });
    both("key_pair", [](QPainter &p, qreal s) { key(p, s, 0, 0, 1); });
    both("key_import", [](QPainter &p, qreal s) {
        // At 32 pixels the key moves down 8, putting the top of its shaft at about 18.6, just
        // below the arrow's tip at 17.6.
        key(p, s, 0, s * 0.25, 0.75);
        arrow(p, s);
    });

    const QImage appIcon = draw(48, [](QPainter &p, qreal s) {
        sheet(p, s);
        // The padlock goes over the sheet's lower right: its body spans about 0.43 to 0.83 across
        // and 0.64 to 0.93 down. The transform needs no restore because nothing is drawn
        // afterwards.
        p.translate(s * 0.32, s * 0.36);
        p.scale(0.62, 0.62);
        padlock(p, s, false);
    });
    appIcon.save(res + QStringLiteral("/velmora.png"));
    QImageWriter ico(res + QStringLiteral("/velmora.ico"), "ico");
    ico.write(appIcon);
    return 0;
}
