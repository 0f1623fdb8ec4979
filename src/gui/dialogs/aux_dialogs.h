#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QListView;
class QPlainTextEdit;
class QStringListModel;
class QTableWidget;

namespace orrindale {
class StringPool;
struct DigitalFileInfo;
}  // namespace orrindale

namespace orrindale::gui {

// The header and footer values of the loaded file, one "Element" and "Value" per line.
class HeadersDialog : public QDialog {
    Q_OBJECT

  public:
    explicit HeadersDialog(QWidget* parent = nullptr);
    // Lines are "name=value"; the text before the first "=" is the element.
    void SetHeaders(const std::vector<std::string>& lines);
    void AddFooters(const std::vector<std::string>& lines);
    QTableWidget* List() const { return table_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void AddLine(const std::string& line);
    QTableWidget* table_;
};

// The file informations of the loaded file's digital asset section: one row each, one column
// per field.
class DigitalAssetsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit DigitalAssetsDialog(QWidget* parent = nullptr);
    void SetAssets(const std::vector<DigitalFileInfo>& assets);
    QTableWidget* List() const { return assetsList_; }

  private:
    QTableWidget* assetsList_;
};

// The error lines of the last load.
class ErrorsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit ErrorsDialog(QWidget* parent = nullptr);
    void SetErrors(const std::vector<std::string>& lines);
    QString Text() const;

  private:
    QPlainTextEdit* errorsList_;
};

// Program version and memory; a click on the icon shows the string pool, the lookup cache
// statistics and the load time.
class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kWidth = 351;
    static constexpr int kShortHeight = 230;
    static constexpr int kTallHeight = 460;

    explicit AboutDialog(QWidget* parent = nullptr);

    // Without a pool (while a file loads) the diagnostics show no listing.
    void SetPool(StringPool* pool) { pool_ = pool; }
    void SetCacheStats(const std::string& text) { cacheStats_ = text; }
    void SetLoadTime(double seconds) { loadTime_ = seconds; }
    // The version dates (and schema versions) of the open databases, one line each.
    void SetDatabases(const QString& text);

    // What a click on the program icon does.
    void ShowDiagnostics();
    QStringList PoolLines() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* imgIcon_;
    QLabel* versionLabel_;
    QLabel* osInfoLabel_;
    QLabel* databasesLabel_;
    QLabel* cacheStatsLabel_;
    QListView* stringPoolList_;
    QStringListModel* poolLines_;
    StringPool* pool_ = nullptr;
    std::string cacheStats_;
    double loadTime_ = 0;
};

// "64 Bit OS " or "32 Bit OS ", then the total and free physical memory in MB.
QString OsInfoText();

}  // namespace orrindale::gui
