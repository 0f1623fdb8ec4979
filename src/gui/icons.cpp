/*
 * Supplies the program's icons, preferring the desktop icon theme. When the theme has none, it
 * draws them with QPainter at several pixel sizes, so no image files are needed. Icons looked up
 * after ChooseIconTheme has set a theme come from that theme.
 */
#include "icons.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orrindale::gui {

namespace {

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
    // The outline width grows with the size but never drops below one pixel: 16 px gives 1, and
    // 128 px gives about 2.7.
    p.setPen(QPen(QColor(20, 60, 110), std::max(1.0, s / 48)));
    p.setBrush(fill);
    p.drawRoundedRect(box, s * 0.16, s * 0.16);
    // A small grid: a heading row and three rows, the first column shaded.
    QRectF grid(s * 0.2, s * 0.22, s * 0.6, s * 0.56);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(grid);
    p.setBrush(QColor(192, 192, 192));
    // The shaded first column covers 28 % of the grid width; the vertical line drawn below sits on
    // the same edge.
    p.drawRect(QRectF(grid.left(), grid.top(), grid.width() * 0.28, grid.height()));
    p.setBrush(QColor(166, 202, 240));
    // Highlights the third of the four rows, from half to three quarters of the grid height.
    p.drawRect(QRectF(grid.left(), grid.top() + grid.height() * 0.5, grid.width(), grid.height() * 0.25));
    p.setPen(QPen(QColor(40, 70, 110), std::max(1.0, s / 64)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(grid);
    // Three lines at quarter heights split the grid into a heading row and three rows.
    for (int i = 1; i < 4; ++i) {
        qreal y = grid.top() + grid.height() * i / 4;
        p.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
    }
    p.drawLine(QPointF(grid.left() + grid.width() * 0.28, grid.top()),
               QPointF(grid.left() + grid.width() * 0.28, grid.bottom()));
    return pixmap;
}

QPixmap DrawFilter(int size, bool add) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    qreal s = size;
    QPainterPath funnel;
    funnel.moveTo(s * 0.1, s * 0.15);
    funnel.lineTo(s * 0.9, s * 0.15);
    funnel.lineTo(s * 0.58, s * 0.52);
    funnel.lineTo(s * 0.58, s * 0.85);
    funnel.lineTo(s * 0.42, s * 0.76);
    funnel.lineTo(s * 0.42, s * 0.52);
    funnel.closeSubpath();
    QLinearGradient fill(QPointF(0, 0), QPointF(s, 0));
    fill.setColorAt(0, QColor(120, 170, 225));
    fill.setColorAt(1, QColor(50, 105, 175));
    p.setPen(QPen(QColor(30, 70, 130), std::max(1.0, s / 20)));
    p.setBrush(fill);
    p.drawPath(funnel);
    if (add) {
        // The badge circle fills the lower right corner and overlaps the funnel stem.
        QRectF plus(s * 0.56, s * 0.56, s * 0.42, s * 0.42);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 60));
        p.drawEllipse(plus);
        // Round caps and a width of at least 1.5 px keep the plus readable at 16 px, where s / 12
        // would be only about 1.3.
        p.setPen(QPen(Qt::white, std::max(1.5, s / 12), Qt::SolidLine, Qt::RoundCap));
        QPointF c = plus.center();
        qreal r = plus.width() * 0.26;
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    }
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    // Each size is drawn at its own resolution, so QIcon can pick an exact pixmap instead of
    // scaling one.
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawAppIcon(size));
    return icon;
}

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    // fromTheme gives a null icon when the current theme lacks the name.
    if (!icon.isNull()) return icon;
    return QApplication::style()->standardIcon(fallback);
}

QIcon FilterIcon(bool add) {
    QIcon themed = QIcon::fromTheme(add ? QStringLiteral("view-filter-add") : QStringLiteral("view-filter"));
    if (!themed.isNull()) return themed;
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) icon.addPixmap(DrawFilter(size, add));
    return icon;
}

void ChooseIconTheme() {
    // document-open serves as a probe: if the current theme already resolves it, that theme is
    // kept.
    if (!QIcon::fromTheme(QStringLiteral("document-open")).isNull()) return;
    const QStringList candidates{QStringLiteral("breeze"), QStringLiteral("Adwaita"),
                                 QStringLiteral("oxygen"), QStringLiteral("Tango"), QStringLiteral("gnome")};
    for (const QString& theme : candidates) {
        for (const QString& path : QIcon::themeSearchPaths()) {
            // A theme counts as installed only where its directory in a search path holds
            // index.theme. The first candidate that then resolves the probe stays set; if none
            // does, the last one tried remains the theme name.
            if (QDir(path + QLatin1Char('/') + theme).exists(QStringLiteral("index.theme"))) {
                QIcon::setThemeName(theme);
                if (!QIcon::fromTheme(QStringLiteral("document-open")).isNull()) return;
            }
        }
    }
}

}  // namespace orrindale::gui
