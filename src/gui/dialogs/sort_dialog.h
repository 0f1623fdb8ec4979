#pragma once

#include <QDialog>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/view/sort_definition.h"

class QAction;
class QCheckBox;
class QListWidget;
class QPushButton;
class QToolButton;

namespace orrindale::gui {

// "Set Sort Columns": moves columns between "Unsorted Columns" and "Sorted Columns", orders and
// directs the sort columns, and stores or restores the sort of the current column layout. It
// edits a copy of the definition; the caller takes it back on OK.
class SortDialog : public QDialog {
    Q_OBJECT

  public:
    explicit SortDialog(QWidget* parent = nullptr);

    // The definition to edit and the saved sort of the current layout (none when absent).
    void SetDefinition(const SortDefinition& definition);
    void SetSavedSort(std::optional<nlohmann::json> saved);

    const SortDefinition& Definition() const { return definition_; }
    // Whether Store was used, and the object it stored (the caller saves it in the settings).
    bool Stored() const { return stored_; }
    const std::optional<nlohmann::json>& SavedSort() const { return saved_; }

    // The commands, as the buttons and menu run them.
    void Include();
    void Exclude();
    void MoveUp();
    void MoveDown();
    void Toggle();
    void Store();
    void Restore();

    bool Changed() const { return changed_; }
    bool Modified() const { return modified_; }

  private:
    void Fill(int availableCurrent, int selectedCurrent);
    void RefreshSelected(int first, int last);
    void Edited();
    void UpdateCommands();
    static std::vector<int> SelectedRows(const QListWidget* list);
    static void SelectRow(QListWidget* list, int row);

    SortDefinition definition_;
    std::optional<nlohmann::json> saved_;
    bool stored_ = false;
    bool changed_ = false;
    bool modified_ = false;
    bool filling_ = false;

    QListWidget* availableList_;
    QListWidget* selectedList_;
    QToolButton* includeButton_;
    QToolButton* excludeButton_;
    QToolButton* moveUpButton_;
    QToolButton* moveDownButton_;
    QToolButton* toggleButton_;
    QCheckBox* freezeCheckBox_;
    QAction* storeSortAction_;
    QAction* restoreSortAction_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace orrindale::gui
