#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

namespace orrindale {
struct SchemaValidationResult;
}

namespace orrindale::gui {

// "Schema Problems": the result of the last validation against a schema, one line
// "Line L: message" per violation, under a line that says which file, which schema and how many.
// It stays open beside the grid and is filled again by the next validation.
class SchemaProblemsWindow : public QDialog {
    Q_OBJECT

  public:
    explicit SchemaProblemsWindow(QWidget* parent = nullptr);

    // fileName: the file validated, as shown to the user (ARCHIVE.zip:MEMBER for a member).
    void SetResult(const QString& fileName, const SchemaValidationResult& result);

    QString Summary() const;
    // One line per violation, in file order.
    QStringList Lines() const;

  private:
    QLabel* lblSummary_;
    QPlainTextEdit* lstProblems_;
};

// The summary line: "No problems: FILE is valid against SCHEMA." or "N problems in FILE against
// SCHEMA" (with "the first 10,000 are listed" when there were more), file and schema by name.
QString SchemaSummaryText(const QString& fileName, const SchemaValidationResult& result);

}  // namespace orrindale::gui
