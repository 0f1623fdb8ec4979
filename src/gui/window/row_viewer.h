#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace orrindale {
class DataProvider;
}

namespace orrindale::gui {

// A record's XML as the file has it, less the indentation its lines after the first have in the
// file, so the record shows flush left.
QString WithoutFileIndent(const QString& text);

// Shows the raw XML of one row of the loaded file. It lives as long as the main window; closing
// it only hides it, and while it is open the main window keeps it on the current row.
class RowViewer : public QWidget {
    Q_OBJECT

  public:
    explicit RowViewer(QWidget* mainWindow = nullptr);

    void SetProvider(const DataProvider* provider) { provider_ = provider; }
    // The provider row (0-based) shown by ShowRecord.
    void SetRow(int row) { row_ = row; }
    int Row() const { return row_; }
    // Shows the row's XML; without a provider it does nothing. A row the provider cannot give
    // raises its error and leaves the text as it was.
    void ShowRecord();

    void SetCaption(const QString& text) { setWindowTitle(text); }
    void AddLines(const std::vector<std::string>& lines);
    void HideStayOnTop(bool hide);
    bool StayOnTop() const;
    QString Text() const;

    // Places the window over the centre of the main window the first time it is shown.
    void ShowNear(QWidget* mainWindow);

  private:
    void ApplyStayOnTop();

    QPlainTextEdit* txtXML_;
    QPushButton* closeButton_;
    QCheckBox* stayOnTopCheckBox_;
    const DataProvider* provider_ = nullptr;
    int row_ = 0;
    bool placed_ = false;
};

}  // namespace orrindale::gui
