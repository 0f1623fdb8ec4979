#pragma once

#include <QLabel>
#include <QStatusBar>
#include <array>

namespace orrindale::gui {

// The main window's status bar: four panels (row count, VCdb version, PCdb version, transient
// text). A click anywhere on it is reported, which is how a running load is cancelled.
class StatusBar : public QStatusBar {
    Q_OBJECT

  public:
    static constexpr int kPanelCount = 4;

    explicit StatusBar(QWidget* parent = nullptr);

    QLabel* Panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    QString PanelText(int index) const { return Panel(index)->text(); }
    void SetPanelText(int index, const QString& text);

    // Panel 1 drawn in red, with its own tooltip, while the loaded file's VCdb version differs.
    void SetVersionWarning(bool on, const QString& toolTip);
    bool VersionWarning() const { return versionWarning_; }

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void FitPanel(int index);

    std::array<QLabel*, kPanelCount> panels_{};
    bool versionWarning_ = false;
};

}  // namespace orrindale::gui
