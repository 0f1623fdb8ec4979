#pragma once

#include <QComboBox>
#include <QDialog>
#include <string>
#include <vector>

class QProgressBar;
class QPushButton;

namespace orrindale {
class ViewController;
}

namespace orrindale::gui {

// A combo box that reports when its list is about to drop down.
class DropDownComboBox : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    void showPopup() override;

  signals:
    void aboutToDropDown();
};

// Sets up the small busy bar shown beside a drop-down while its values are gathered: hidden, and
// keeping its place in the layout when hidden.
void SetUpWaitingIndicator(QProgressBar* indicator);

// Replaces the items of an editable drop-down with values and puts back the text typed, without
// signalling the changes.
void ReplaceDropDownItems(QComboBox* box, const std::vector<std::string>& values, const QString& typed);

// "Define Filter": a column (2 to the last) and a value that its cells must contain, typed or
// picked from the column's distinct values, gathered each time the list drops down.
class FilterDialog : public QDialog {
    Q_OBJECT

  public:
    explicit FilterDialog(ViewController& controller, QWidget* parent = nullptr);

    // The chosen column number (1-based view column) and value; valid after OK.
    int Column() const { return column_; }
    QString Value() const;

    // Fills the value list with the chosen column's distinct values (what a drop-down does).
    void FillValues();

  private:
    void ColumnChosen(int index);
    void UpdateOk();

    ViewController& controller_;
    int column_ = 0;
    QComboBox* columnCombo_;
    DropDownComboBox* valueCombo_;
    QProgressBar* imgWaiting_;
    QPushButton* okButton_;
};

}  // namespace orrindale::gui
