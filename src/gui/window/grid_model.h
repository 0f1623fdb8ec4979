#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/aces/data_provider.h"

namespace orrindale {
class ViewController;
}

namespace orrindale::gui {

// The main grid's model. It stores no cell: every painted cell is asked of the view controller,
// through a small cache of the rows painted last. The row count is the window's to set (the
// grid's "Rows"): 0 and back makes the view ask for every row again.
//
// While a file loads, rows come from the provider's load order up to the count the loading
// thread published (SetLoading); nothing else of the provider is read then.
class GridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    static inline const QColor kFirstColumnColor{192, 192, 192};
    static inline const QColor kDeleteColor{Qt::red};
    static inline const QColor kRemovedColor{Qt::gray};

    GridModel(ViewController& controller, DataProvider& provider, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Raises or lowers the row count; rows keep their place (inserted or removed at the end).
    void SetRowCount(int rows);
    // Takes the controller's current columns (after a change of view mode); rows stay.
    void ResetColumns();
    // Forgets every cached row and repaints (after a sort, a filter, a database change).
    void Invalidate();

    // Rows come from the load in progress: the count published by the loading thread is the
    // only bound. Leaving the mode sets the row count to rows.
    void SetLoading(bool loading);
    bool Loading() const { return loading_; }

    // While held the model reads nothing of the controller (another thread does, an export):
    // the rows it has kept show as they were, any other row shows empty. Releasing forgets the
    // kept rows and repaints.
    void SetHeld(bool held);
    bool Held() const { return held_; }

    // Arrows on the headings of the sort columns.
    void SetSortIndicators(const SortColumns& columns);
    // Headings (0-based model columns) the user selected; their cells are tinted.
    void SetSelectedColumns(const std::vector<bool>& selected);
    void SetHeadingFont(const QFont& font);
    // The font of the cells, which the rows drawn struck through are drawn in.
    void SetCellFont(const QFont& font) { cellFont_ = font; }
    // Rows whose record passes test are drawn grey and struck through (a comparison's removed
    // applications); nullptr: none.
    void SetStruckTest(std::function<bool(const AppObject&)> test);

    // The text of a cell (0-based model row and column) as the grid shows it.
    QString CellText(int row, int column) const;
    bool IsDeleteRow(int row) const;
    bool IsStruckRow(int row) const;

  signals:
    // A cell could not be built (a database read failed); raised once per message.
    void cellError(const QString& message) const;

  private:
    struct CachedRow {
        std::vector<QString> cells;  // by model column
        bool deleted = false;
        bool struck = false;
    };
    const CachedRow& Row(int row) const;

    ViewController& controller_;
    DataProvider& provider_;
    int rows_ = 0;
    int columns_ = 0;
    bool loading_ = false;
    bool held_ = false;
    CachedRow heldRow_;            // what a row not kept shows while held
    std::vector<int> sortArrows_;  // per model column: 0 none, 1 ascending, 2 descending
    std::vector<bool> selectedColumns_;
    QFont headingFont_;
    QFont cellFont_;
    std::function<bool(const AppObject&)> struckTest_;
    bool headingFontSet_ = false;
    mutable std::unordered_map<int, CachedRow> cache_;
    mutable QString lastError_;
};

}  // namespace orrindale::gui
