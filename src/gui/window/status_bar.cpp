/*
 * A status bar of four plain-text label panels. The first three start at fixed widths from kWidths
 * and grow to fit their text; the last takes the rest of the bar. SetPanelText and
 * SetVersionWarning both end in FitPanel, so a panel's width follows its text and font. A left
 * click anywhere on the bar emits clicked.
 */
#include "gui/window/status_bar.h"

#include <QMouseEvent>
#include <algorithm>

namespace orrindale::gui {

namespace {

// Base widths by panel index; for the last panel this is only a minimum.
constexpr std::array<int, StatusBar::kPanelCount> kWidths{150, 100, 100, 50};
constexpr std::array<const char*, StatusBar::kPanelCount> kNames{"sbStatusRows", "sbStatusVcdb",
                                                                 "sbStatusPcdb", "sbStatusText"};

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("sbStatus"));
    setSizeGripEnabled(true);
    for (int i = 0; i < kPanelCount; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(kNames[static_cast<std::size_t>(i)]));
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setContentsMargins(2, 0, 2, 0);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(kWidths[static_cast<std::size_t>(i)]);
        // The last panel gets stretch 1 and no maximum, so it fills the rest of the bar.
        if (i < kPanelCount - 1) {
            label->setMaximumWidth(kWidths[static_cast<std::size_t>(i)]);
            addWidget(label, 0);
        } else {
            addWidget(label, 1);
        }
        panels_[static_cast<std::size_t>(i)] = label;
    }
}

void StatusBar::SetPanelText(int index, const QString& text) {
    QLabel* panel = Panel(index);
    // Text that has not changed skips both the relabel and the refit.
    if (panel->text() == text) return;
    panel->setText(text);
    FitPanel(index);
}

void StatusBar::FitPanel(int index) {
    // The fixed panels grow with their text (and its font), never below their own width.
    if (index >= kPanelCount - 1) return;
    QLabel* panel = Panel(index);
    // A label's size hint is never below its minimum size: free it first.
    panel->setMinimumWidth(0);
    // Example: panel 0 has base 150. Text needing 180 fixes it at 180, and later text needing 120
    // brings it back to 150.
    int width = std::max(kWidths[static_cast<std::size_t>(index)], panel->sizeHint().width());
    if (panel->minimumWidth() != width || panel->maximumWidth() != width) panel->setFixedWidth(width);
}

void StatusBar::SetVersionWarning(bool on, const QString& toolTip) {
    versionWarning_ = on;
    QLabel* panel = Panel(1);
    // Starting from the bar's palette each time means turning the warning off restores the normal
    // colour.
    QPalette palette = this->palette();
    if (on) palette.setColor(QPalette::WindowText, Qt::red);
    panel->setPalette(palette);
    QFont font = panel->font();
    font.setBold(on);
    panel->setFont(font);
    panel->setToolTip(on ? toolTip : QString());
    FitPanel(1);
}

void StatusBar::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, and only the left button emits clicked.
    QStatusBar::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked();
}

}  // namespace orrindale::gui
