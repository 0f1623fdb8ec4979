/*
 * A top-level window that shows one record's XML, read-only, in a fixed-width editor without line
 * wrapping. The caller sets the provider and the row with SetProvider and SetRow. ShowRecord then
 * fetches that row's source from the provider, strips the file's indentation with
 * WithoutFileIndent and replaces the whole text. AddLines appends more lines exactly as given. The
 * Stay on Top box drives the window's stay-on-top flag through ApplyStayOnTop, and ShowNear hands
 * the placed_ flag to ShowCentredOnce each time it is called.
 */
#include "gui/window/row_viewer.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSizeGrip>
#include <algorithm>

#include "core/aces/data_provider.h"
#include "gui/common/qt_text.h"
#include "gui/common/window_stacking.h"

namespace orrindale::gui {

QString WithoutFileIndent(const QString& text) {
    // The record's first line starts at its start tag; the others keep the file's indentation,
    // which the closing tag's line shows. That much is taken off every line after the first.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only a line whose very first character is '<' counts as the start, so a line with blanks
    // before its tag is passed over; lines before the start are never touched.
    int first = -1;
    for (int i = 0; i < lines.size() && first < 0; ++i)
        if (lines[i].startsWith(QLatin1Char('<'))) first = i;
    int last = static_cast<int>(lines.size()) - 1;
    while (last > first && lines[last].trimmed().isEmpty()) --last;
    // Text with no start line, or with nothing but blanks after it, comes back unchanged.
    if (first < 0 || last <= first) return text;
    auto indentOf = [](const QString& line) {
        int n = 0;
        while (n < line.size() && (line[n] == QLatin1Char(' ') || line[n] == QLatin1Char('\t'))) ++n;
        return n;
    };
    int indent = indentOf(lines[last]);
    if (indent == 0) return text;
    // Each line loses at most its own leading blanks, and a space and a tab count one each.
    // Example: "<App>\n    <Part/>\n  </App>" takes indent 2 from the last line and becomes
    // "<App>\n  <Part/>\n</App>"; with indent 4, a line "  x" would become "x".
    for (int i = first + 1; i < lines.size(); ++i) lines[i].remove(0, std::min(indent, indentOf(lines[i])));
    return lines.join(QLatin1Char('\n'));
}

RowViewer::RowViewer(QWidget* mainWindow)
    : QWidget(nullptr,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      txtXML_(new QPlainTextEdit(this)),
      closeButton_(new QPushButton(tr("&Close"), this)),
      stayOnTopCheckBox_(new QCheckBox(tr("Stay on Top"), this)) {
    Q_UNUSED(mainWindow);
    setObjectName(QStringLiteral("frmRowViewer"));
    setWindowTitle(QStringLiteral("XML"));
    // The main window ends the program; this window never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(506, 366);
    setMinimumSize(230, 296);

    txtXML_->setObjectName(QStringLiteral("txtXML"));
    txtXML_->setReadOnly(true);
    txtXML_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtXML_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtXML_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    closeButton_->setObjectName(QStringLiteral("btnClose"));
    stayOnTopCheckBox_->setObjectName(QStringLiteral("chkStayOnTop"));
    stayOnTopCheckBox_->setChecked(true);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    // The editor spans all three columns. Stretching only the middle column keeps the check box at
    // the left and the Close button at the right.
    layout->addWidget(txtXML_, 0, 0, 1, 3);
    layout->addWidget(stayOnTopCheckBox_, 1, 0);
    layout->setColumnStretch(1, 1);
    layout->addWidget(closeButton_, 1, 2);
    layout->addWidget(new QSizeGrip(this), 2, 2, Qt::AlignRight | Qt::AlignBottom);

    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Tabs of the file as four spaces, not the editor's wide default.
    txtXML_->setTabStopDistance(4 * QFontMetricsF(txtXML_->font()).horizontalAdvance(QLatin1Char(' ')));
    connect(stayOnTopCheckBox_, &QCheckBox::toggled, this, [this] { ApplyStayOnTop(); });
}

void RowViewer::ApplyStayOnTop() {
    bool visible = isVisible();
    // Qt hides a visible widget when its window flags change, so a window that was showing is
    // shown again.
    setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTopCheckBox_->isChecked());
    if (visible) show();
}

bool RowViewer::StayOnTop() const {
    // This reads the window's actual flag, not the check box, which HideStayOnTop can hide.
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void RowViewer::ShowRecord() {
    if (!provider_) return;
    std::string source = provider_->RowSource(row_);
    // The whole text is replaced, so any lines added before are dropped.
    txtXML_->setPlainText(WithoutFileIndent(ToQ(source)));
}

void RowViewer::AddLines(const std::vector<std::string>& lines) {
    // Each string becomes its own paragraph after the existing text, and no indentation is
    // removed.
    for (const std::string& line : lines) txtXML_->appendPlainText(ToQ(line));
}

void RowViewer::HideStayOnTop(bool hide) {
    // Only the box is hidden; the window keeps whatever stay-on-top state it had.
    stayOnTopCheckBox_->setVisible(!hide);
}

QString RowViewer::Text() const {
    return txtXML_->toPlainText();
}

void RowViewer::ShowNear(QWidget* mainWindow) {
    ShowCentredOnce(this, mainWindow, placed_);
}

}  // namespace orrindale::gui
