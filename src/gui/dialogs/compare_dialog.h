#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace orrindale::gui {

// Asks which of two files is the old one: the open file is, unless the user swaps them.
class CompareDialog : public QDialog {
    Q_OBJECT

  public:
    CompareDialog(const QString& openFile, const QString& otherFile, QWidget* parent = nullptr);

    // True when the open file is the new one.
    bool Swapped() const { return swapped_; }
    void Swap();

  private:
    void ShowNames();

    QString openFile_;
    QString otherFile_;
    bool swapped_ = false;
    QLabel* oldName_ = nullptr;
    QLabel* newName_ = nullptr;
};

}  // namespace orrindale::gui
