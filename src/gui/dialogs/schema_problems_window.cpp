/*
 * Turns a schema validation result into a one-line summary and a read-only list of violation
 * lines. SchemaSummaryText builds the summary from the short file and schema names and the
 * violation count. SetResult puts that summary in the label, the full paths in the label's
 * tooltip, and one text line per violation in the list, replacing whatever the previous call
 * showed. Summary and Lines read the widgets back, so they always reflect the last SetResult.
 */
#include "gui/dialogs/schema_problems_window.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/aces/schema_validator.h"
#include "gui/common/qt_text.h"

namespace orrindale::gui {

// Only the last path component of the file and of the schema is shown; the full paths appear in
// the tooltip that SetResult sets.
QString SchemaSummaryText(const QString& fileName, const SchemaValidationResult& result) {
    const QString file = QFileInfo(fileName).fileName();
    const QString schema = QFileInfo(ToQ(result.schemaPath)).fileName();
    // A count of zero returns here, so the listed-first suffix can only follow a non-zero count.
    if (result.Count() == 0) return QStringLiteral("No problems: %1 is valid against %2.").arg(file, schema);
    const QLocale locale;
    // Exactly one problem uses the singular wording with a literal 1; larger counts are formatted
    // by the default locale, so digit grouping follows it.
    QString text = result.Count() == 1
                       ? QStringLiteral("1 problem in %1 against %2").arg(file, schema)
                       : QStringLiteral("%1 problems in %2 against %3")
                             .arg(locale.toString(static_cast<qulonglong>(result.Count())), file, schema);
    // The suffix gives how many violations are held, not Count(); with 10000 held and some omitted
    // it reads " (the first 10,000 are listed)" in an English locale.
    if (result.omitted > 0)
        text += QStringLiteral(" (the first %1 are listed)")
                    .arg(locale.toString(static_cast<qulonglong>(result.violations.size())));
    // The period goes last so it follows the suffix when there is one.
    return text + QLatin1Char('.');
}

SchemaProblemsWindow::SchemaProblemsWindow(QWidget* parent)
    : QDialog(parent), lblSummary_(new QLabel(this)), lstProblems_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmSchemaProblems"));
    setWindowTitle(QStringLiteral("Schema Problems"));
    // Only a title bar and a close button; no minimize, maximize or help buttons are requested.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(640, 360);
    setMinimumSize(240, 160);
    setSizeGripEnabled(true);

    lblSummary_->setObjectName(QStringLiteral("lblSchemaSummary"));
    lblSummary_->setWordWrap(true);
    lblSummary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lstProblems_->setObjectName(QStringLiteral("lstSchemaProblems"));
    lstProblems_->setReadOnly(true);
    // No wrapping keeps each violation on one visual line; long messages scroll sideways.
    lstProblems_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lstProblems_->setMinimumSize(100, 80);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    // The Close button has the reject role, so its rejected signal is what closes the window.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary_);
    // Stretch factor 1 gives all extra height to the list when the window is resized.
    layout->addWidget(lstProblems_, 1);
    layout->addWidget(buttons);
}

void SchemaProblemsWindow::SetResult(const QString& fileName, const SchemaValidationResult& result) {
    lblSummary_->setText(SchemaSummaryText(fileName, result));
    // The tooltip shows the full file name and the full schema path, one per line.
    lblSummary_->setToolTip(QStringLiteral("%1\n%2").arg(fileName, ToQ(result.schemaPath)));
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(result.violations.size()));
    for (const SchemaViolation& violation : result.violations) lines << ToQ(violation.Text());
    // setPlainText replaces the previous result's lines entirely.
    lstProblems_->setPlainText(lines.join(QLatin1Char('\n')));
    // Starts the view at the first violation rather than where the old text was scrolled.
    lstProblems_->moveCursor(QTextCursor::Start);
}

QString SchemaProblemsWindow::Summary() const {
    return lblSummary_->text();
}

QStringList SchemaProblemsWindow::Lines() const {
    const QString text = lstProblems_->toPlainText();
    // Splitting an empty string would give one empty line, so no violations yields an empty list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

}  // namespace orrindale::gui
