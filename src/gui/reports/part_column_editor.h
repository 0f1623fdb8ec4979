#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <array>

#include "core/aces/element_table.h"
#include "core/reports/pivot_definition.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;

namespace orrindale {
class ViewController;
}

namespace orrindale::gui {

class DropDownComboBox;

// One selector list of a part column as a grid: the kind's label, "Change To", "Footnote".
class SelectorListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    SelectorListModel(PartSelectorList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Shows the list as it is now.
    void Refresh();

  private:
    PartSelectorList& list_;
};

// "Part Column Editor": name, enabled state, brand, quantity display and the four selector lists
// of one part column, one tab per list. Everything happens on a working copy, so Cancel leaves
// the caller's column as it was.
class PartColumnEditor : public QDialog {
    Q_OBJECT

  public:
    // The element whose values each tab offers (notes have a list of their own).
    static constexpr std::array<ElementKind, 3> kTabElements{ek::PartType, ek::Position, ek::MfrLabel};

    explicit PartColumnEditor(QWidget* parent = nullptr);
    ~PartColumnEditor() override;

    // The view whose values the drop-down lists offer (the report layout); may be unset.
    void SetController(ViewController* controller) { controller_ = controller; }
    // The column to edit: copied into the working column and shown.
    void SetColumn(const PartColumn& column);
    // The working column; after OK it holds the edits.
    const PartColumn& Column() const { return column_; }

    // The tab shown (0 to 3, also the selector kind).
    int CurrentKind() const;
    void SetCurrentKind(int kind);
    QTableView* Grid(int kind) const { return grids_.at(static_cast<std::size_t>(kind)); }
    // The selected row of the current tab's grid, or -1.
    int SelectedRow() const;
    void SelectRow(int row);

    // Commands of the buttons, on the current tab.
    void addSelector();
    void editSelector();
    void deleteSelector();
    void moveSelectorUp();
    void moveSelectorDown();
    void acceptIfValid();
    // Fills the brand list with the brands of the rows shown (what a drop-down does).
    void FillBrands();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PartSelectorList& CurrentList();
    void LoadControls();
    void Refresh(int kind);
    // Gives all twelve selector columns a third of width (a selector grid's width) less a margin.
    void FitColumns(int width);
    void UpdateActions();
    std::vector<std::string> Values(int kind);

    ViewController* controller_ = nullptr;
    PartColumn column_;
    QLineEdit* columnNameEdit_;
    QCheckBox* enabledCheckBox_;
    DropDownComboBox* brandCombo_;
    QProgressBar* imgWaiting_;
    QLineEdit* defaultQtyEdit_;
    QLineEdit* qtyFormatEdit_;
    QTabWidget* pgSettings_;
    std::array<QTableView*, 4> grids_{};
    std::array<SelectorListModel*, 4> models_{};
    struct TabButtons {
        QPushButton* add = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* edit = nullptr;
        QPushButton* up = nullptr;
        QPushButton* down = nullptr;
    };
    std::array<TabButtons, 4> buttons_{};
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace orrindale::gui
