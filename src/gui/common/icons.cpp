/*
 * Builds the program's icons by painting them with QPainter. Every drawing helper places its
 * shapes as fractions of the side length s, so one function can render any pixmap size. Icon maps
 * a command to a freedesktop theme name and a drawing function. It uses the theme icon only when
 * the platform has a real icon theme that provides that name; otherwise Drawn paints the function
 * at several sizes. The colour constants are shared by all the command icons, while the
 * application icon uses its own colours.
 */
#include "gui/common/icons.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <functional>

namespace orrindale::gui {

namespace {

using Draw = std::function<void(QPainter&, qreal)>;

// One palette for every drawn icon: a blue for the main shapes, a green for "add", greys for
// paper.
const QColor kBlue(52, 110, 180);
const QColor kBlueLight(118, 168, 224);
const QColor kBlueDark(28, 70, 130);
const QColor kGreen(46, 150, 70);
const QColor kPaper(252, 252, 252);
const QColor kPaperEdge(120, 128, 140);
// The folder colours are used only by DrawOpen, where a lightened kFolderDark fills the back and
// kFolder fills the front flap.
const QColor kFolder(232, 180, 70);
const QColor kFolderDark(176, 126, 30);

// Paints draw once for each of five sizes, onto transparent pixmaps, and collects them in one
// icon. QIcon then chooses among them by requested size. The painter is ended before the pixmap is
// added so that the pixmap is fully painted and no longer attached to an active painter.
QIcon Drawn(const Draw& draw) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Pen widths are given in units of a 24-pixel icon and scaled to s, with a floor of one pixel. For
// example, s=48 with width 1.2 gives 2.4, and s=16 with width 1.0 gives 0.67, which is raised to
// 1.
QPen Line(const QColor& color, qreal s, qreal width = 1.0) {
    return QPen(color, std::max(1.0, s / 24 * width));
}

// Draws a sheet whose top-right corner is folded by 30% of the rectangle's width. The two extra
// lines draw the crease. For example, a rectangle 0.62s wide at s=24 is 14.88 wide, so the fold is
// about 4.46.
void Paper(QPainter& p, qreal s, QRectF r) {
    QPainterPath sheet;
    qreal fold = r.width() * 0.3;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(Line(kPaperEdge, s));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Draws a green disc filling the bottom-right corner, from 0.54s to 0.98s, with a white cross on
// it. Each arm of the cross reaches a quarter of the disc's width from its centre. At s=24 the
// disc is 10.56 wide, each arm is 2.64 long, and the pen is max(1.5, 2.18) = 2.18.
void PlusBadge(QPainter& p, qreal s) {
    QRectF badge(s * 0.54, s * 0.54, s * 0.44, s * 0.44);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(badge);
    p.setPen(QPen(Qt::white, std::max(1.5, s / 11), Qt::SolidLine, Qt::RoundCap));
    QPointF c = badge.center();
    qreal r = badge.width() * 0.25;
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
}

// Draws a funnel outline shared by the Filter and AddFilter icons. It is filled with a
// left-to-right gradient from light to mid blue.
void Funnel(QPainter& p, qreal s) {
    QPainterPath funnel;
    funnel.moveTo(s * 0.08, s * 0.14);
    funnel.lineTo(s * 0.86, s * 0.14);
    funnel.lineTo(s * 0.56, s * 0.5);
    funnel.lineTo(s * 0.56, s * 0.86);
    funnel.lineTo(s * 0.38, s * 0.76);
    funnel.lineTo(s * 0.38, s * 0.5);
    funnel.closeSubpath();
    QLinearGradient fill(QPointF(0, 0), QPointF(s, 0));
    fill.setColorAt(0, kBlueLight);
    fill.setColorAt(1, kBlue);
    p.setPen(Line(kBlueDark, s, 1.2));
    p.setBrush(fill);
    p.drawPath(funnel);
}

void DrawOpen(QPainter& p, qreal s) {
    // A folder with an open front flap.
    QPainterPath back;
    back.moveTo(s * 0.06, s * 0.22);
    back.lineTo(s * 0.36, s * 0.22);
    back.lineTo(s * 0.44, s * 0.3);
    back.lineTo(s * 0.9, s * 0.3);
    back.lineTo(s * 0.9, s * 0.84);
    back.lineTo(s * 0.06, s * 0.84);
    back.closeSubpath();
    p.setPen(Line(kFolderDark, s));
    // The back is drawn first so the front flap, drawn afterwards, covers its lower part.
    p.setBrush(kFolderDark.lighter(140));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(s * 0.06, s * 0.84);
    front.lineTo(s * 0.2, s * 0.44);
    front.lineTo(s * 0.98, s * 0.44);
    front.lineTo(s * 0.86, s * 0.84);
    front.closeSubpath();
    p.setBrush(kFolder);
    p.drawPath(front);
}

// Draws a cylinder: the side is a path closed by a lower half-ellipse, and the top ellipse is
// drawn afterwards over the path's top edge.
void DrawDatabase(QPainter& p, qreal s) {
    QRectF body(s * 0.18, s * 0.2, s * 0.64, s * 0.62);
    qreal h = s * 0.16;
    p.setPen(Line(kBlueDark, s));
    QLinearGradient fill(QPointF(body.left(), 0), QPointF(body.right(), 0));
    fill.setColorAt(0, kBlueLight);
    fill.setColorAt(1, kBlue);
    p.setBrush(fill);
    QPainterPath cylinder;
    cylinder.moveTo(body.left(), body.top() + h / 2);
    cylinder.lineTo(body.left(), body.bottom() - h / 2);
    cylinder.arcTo(QRectF(body.left(), body.bottom() - h, body.width(), h), 180, 180);
    cylinder.lineTo(body.right(), body.top() + h / 2);
    cylinder.closeSubpath();
    p.drawPath(cylinder);
    p.setBrush(kBlueLight.lighter(120));
    p.drawEllipse(QRectF(body.left(), body.top(), body.width(), h));
    p.setBrush(Qt::NoBrush);
    // drawArc takes angles in sixteenths of a degree, unlike arcTo's degrees, so both values are
    // multiplied by 16. Each arc is a lower half-ellipse marking a band at 0.42s or 0.62s.
    for (qreal y : {0.42, 0.62})
        p.drawArc(QRectF(body.left(), s * y - h / 2, body.width(), h), 180 * 16, 180 * 16);
}

// Draws a sheet with four rows at 0.38, 0.51, 0.64 and 0.77 of s. Each row has a short blue mark
// followed by a longer grey line.
void DrawHeaders(QPainter& p, qreal s) {
    Paper(p, s, QRectF(s * 0.16, s * 0.06, s * 0.62, s * 0.86));
    p.setPen(Line(kBlue, s, 1.4));
    for (int i = 0; i < 4; ++i) {
        qreal y = s * (0.38 + i * 0.13);
        p.drawLine(QPointF(s * 0.26, y), QPointF(s * 0.38, y));
        p.setPen(Line(kPaperEdge, s, 1.2));
        p.drawLine(QPointF(s * 0.44, y), QPointF(s * 0.68, y));
        // Restoring the blue pen at the end of each pass makes the next row's first line blue
        // again.
        p.setPen(Line(kBlue, s, 1.4));
    }
}

void DrawSort(QPainter& p, qreal s) {
    // Three bars of falling length and a downward arrow.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The bars are 0.5s, 0.37s and 0.24s long, and their tops are at 0.18s, 0.42s and 0.66s.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(s * 0.08, s * (0.18 + i * 0.24), s * (0.5 - i * 0.13), s * 0.14), s * 0.03,
                          s * 0.03);
    p.setPen(QPen(kBlueDark, std::max(1.5, s / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.78, s * 0.14), QPointF(s * 0.78, s * 0.8));
    QPainterPath head;
    head.moveTo(s * 0.62, s * 0.64);
    head.lineTo(s * 0.94, s * 0.64);
    head.lineTo(s * 0.78, s * 0.9);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kBlueDark);
    p.drawPath(head);
}

void DrawExport(QPainter& p, qreal s) {
    // A small grid sheet and an arrow leaving it.
    QRectF sheet(s * 0.06, s * 0.14, s * 0.6, s * 0.72);
    p.setPen(Line(kPaperEdge, s));
    p.setBrush(kPaper);
    p.drawRect(sheet);
    p.setBrush(kBlueLight.lighter(130));
    p.drawRect(QRectF(sheet.left(), sheet.top(), sheet.width(), sheet.height() * 0.22));
    // Below the shaded heading band, which takes 22% of the height, three row lines sit at 0.415,
    // 0.61 and 0.805 of the sheet height.
    for (int i = 1; i < 4; ++i) {
        qreal y = sheet.top() + sheet.height() * (0.22 + i * 0.195);
        p.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
    }
    p.drawLine(QPointF(sheet.left() + sheet.width() * 0.4, sheet.top()),
               QPointF(sheet.left() + sheet.width() * 0.4, sheet.bottom()));
    p.setPen(QPen(kGreen, std::max(1.5, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(s * 0.44, s * 0.56), QPointF(s * 0.88, s * 0.56));
    QPainterPath head;
    head.moveTo(s * 0.72, s * 0.4);
    head.lineTo(s * 0.94, s * 0.56);
    head.lineTo(s * 0.72, s * 0.72);
    // The arrowhead path is left open and unfilled, so only its two strokes show as a chevron.
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
}

// Draws a tinted round lens with a thicker handle. The handle pen is never thinner than 2 pixels.
void DrawFind(QPainter& p, qreal s) {
    p.setPen(QPen(kBlueDark, std::max(1.5, s / 10)));
    p.setBrush(QColor(220, 236, 252));
    p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.52, s * 0.52));
    p.setPen(QPen(kBlueDark, std::max(2.0, s / 7), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.56, s * 0.56), QPointF(s * 0.88, s * 0.88));
}

// Draws an arrow that runs down and then right, ending in an open chevron head.
void DrawGoTo(QPainter& p, qreal s) {
    p.setPen(QPen(kBlue, std::max(1.5, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(s * 0.14, s * 0.2);
    path.lineTo(s * 0.14, s * 0.62);
    path.lineTo(s * 0.8, s * 0.62);
    p.drawPath(path);
    QPainterPath head;
    head.moveTo(s * 0.62, s * 0.44);
    head.lineTo(s * 0.84, s * 0.62);
    head.lineTo(s * 0.62, s * 0.8);
    p.drawPath(head);
}

void DrawDetails(QPainter& p, qreal s) {
    Paper(p, s, QRectF(s * 0.16, s * 0.06, s * 0.62, s * 0.86));
    QFont font = QApplication::font();
    // The font's pixel size is 34% of s, but at least 6. For example, s=16 gives 5.44, which
    // truncates to 5 and is raised to 6.
    font.setPixelSize(std::max(6, static_cast<int>(s * 0.34)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(kBlue);
    p.drawText(QRectF(s * 0.16, s * 0.3, s * 0.62, s * 0.5), Qt::AlignCenter, QStringLiteral("</>"));
}

// Draws an information sign: a white dot and a white bar on a blue disc.
void DrawAbout(QPainter& p, qreal s) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(s * 0.44, s * 0.22, s * 0.12, s * 0.12));
    p.drawRoundedRect(QRectF(s * 0.44, s * 0.42, s * 0.12, s * 0.36), s * 0.04, s * 0.04);
}

// Draws a grey door with a red arrow leaving it to the right.
void DrawExit(QPainter& p, qreal s) {
    p.setPen(Line(kPaperEdge, s, 1.2));
    p.setBrush(QColor(236, 236, 236));
    p.drawRect(QRectF(s * 0.1, s * 0.1, s * 0.44, s * 0.8));
    p.setPen(QPen(QColor(190, 50, 50), std::max(1.5, s / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(s * 0.38, s * 0.5), QPointF(s * 0.9, s * 0.5));
    QPainterPath head;
    head.moveTo(s * 0.74, s * 0.34);
    head.lineTo(s * 0.9, s * 0.5);
    head.lineTo(s * 0.74, s * 0.66);
    p.setBrush(Qt::NoBrush);
    p.drawPath(head);
}

// Paints the application icon at one size, using its own painter and colours. Its outline pens
// scale with s/48 and s/64, with a one-pixel floor.
QPixmap DrawAppIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    qreal s = size;
    QRectF box(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, QColor(58, 124, 196));
    fill.setColorAt(1, QColor(28, 78, 140));
    p.setPen(QPen(QColor(20, 60, 110), std::max(1.0, s / 48)));
    p.setBrush(fill);
    p.drawRoundedRect(box, s * 0.16, s * 0.16);
    // A small grid: a heading row and three rows, the first column shaded.
    QRectF grid(s * 0.2, s * 0.22, s * 0.6, s * 0.56);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(grid);
    p.setBrush(QColor(192, 192, 192));
    // The first column covers 28% of the grid's width. The blue band is the third of four equal
    // rows, spanning 50% to 75% of the grid's height.
    p.drawRect(QRectF(grid.left(), grid.top(), grid.width() * 0.28, grid.height()));
    p.setBrush(QColor(166, 202, 240));
    p.drawRect(QRectF(grid.left(), grid.top() + grid.height() * 0.5, grid.width(), grid.height() * 0.25));
    p.setPen(QPen(QColor(40, 70, 110), std::max(1.0, s / 64)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(grid);
    for (int i = 1; i < 4; ++i) {
        qreal y = grid.top() + grid.height() * i / 4;
        p.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
    }
    p.drawLine(QPointF(grid.left() + grid.width() * 0.28, grid.top()),
               QPointF(grid.left() + grid.width() * 0.28, grid.bottom()));
    return pixmap;
}

// Whether the platform chose an icon theme (a desktop's own look) rather than none.
bool DesktopTheme() {
    // Worked out once, on the first call, and then reused. A theme counts only if it has a name,
    // is not hicolor (the freedesktop fallback theme), and actually provides document-open.
    static const bool desktop = [] {
        QString theme = QIcon::themeName();
        return !theme.isEmpty() && theme != QLatin1String("hicolor") &&
               !QIcon::fromTheme(QStringLiteral("document-open")).isNull();
    }();
    return desktop;
}

}  // namespace

// Uses a wider size range than the command icons, up to 128 pixels, so large displays get a sharp
// pixmap.
QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawAppIcon(size));
    return icon;
}

// Builds a new icon on every call. A theme icon is returned when the desktop has a theme and the
// entry names one; otherwise the entry's drawing is painted at every size.
QIcon Icon(CommandIcon which) {
    struct Entry {
        const char* themeName;
        Draw draw;
    };
    auto entry = [which]() -> Entry {
        switch (which) {
            case CommandIcon::Open:
                return {"document-open", DrawOpen};
            case CommandIcon::Database:
                return {"server-database", DrawDatabase};
            case CommandIcon::Headers:
                return {"document-properties", DrawHeaders};
            case CommandIcon::Filter:
                return {"view-filter", [](QPainter& p, qreal s) { Funnel(p, s); }};
            case CommandIcon::AddFilter:
                return {"", [](QPainter& p, qreal s) {
                            Funnel(p, s);
                            PlusBadge(p, s);
                        }};
            case CommandIcon::Sort:
                return {"view-sort-ascending", DrawSort};
            case CommandIcon::Export:
                return {"document-export", DrawExport};
            case CommandIcon::Find:
                return {"edit-find", DrawFind};
            case CommandIcon::GoTo:
                return {"go-jump", DrawGoTo};
            case CommandIcon::Details:
                return {"", DrawDetails};
            case CommandIcon::About:
                return {"help-about", DrawAbout};
            case CommandIcon::Exit:
                return {"application-exit", DrawExit};
        }
        // Reached only for a value outside the listed enumerators, in which case the About drawing
        // is used.
        return {"", DrawAbout};
    }();
    // An empty theme name, as for AddFilter and Details, skips the theme lookup so the drawn icon
    // is always used.
    if (DesktopTheme() && entry.themeName[0] != '\0') {
        QIcon themed = QIcon::fromTheme(QString::fromLatin1(entry.themeName));
        // If the theme lacks this icon, the lookup returns a null icon and the drawn icon is used
        // instead.
        if (!themed.isNull()) return themed;
    }
    return Drawn(entry.draw);
}

}  // namespace orrindale::gui
