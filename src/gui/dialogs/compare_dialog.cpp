/*
 * Shows two file names as Old and New, with the open file as the old one at first. The Swap button
 * flips swapped_ and rewrites both labels, and the caller reads Swapped() after the dialog closes.
 * Compare accepts and Cancel rejects. ShowNames is the only place that writes the labels, so both
 * the constructor and Swap end by calling it.
 */
#include "gui/dialogs/compare_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrindale::gui {

CompareDialog::CompareDialog(const QString& openFile, const QString& otherFile, QWidget* parent)
    : QDialog(parent), openFile_(openFile), otherFile_(otherFile) {
    setObjectName(QStringLiteral("dlgCompare"));
    setWindowTitle(QStringLiteral("Compare"));
    auto* form = new QFormLayout;
    oldName_ = new QLabel(this);
    oldName_->setObjectName(QStringLiteral("lblOldFile"));
    newName_ = new QLabel(this);
    newName_->setObjectName(QStringLiteral("lblNewFile"));
    // Selectable text lets the user copy a file name.
    for (QLabel* label : {oldName_, newName_}) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QStringLiteral("Old:"), oldName_);
    form->addRow(QStringLiteral("New:"), newName_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Compare"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    // The ActionRole button only runs Swap; the dialog closes only through the accepted and
    // rejected signals.
    QPushButton* swap = buttons->addButton(QStringLiteral("&Swap"), QDialogButtonBox::ActionRole);
    swap->setObjectName(QStringLiteral("btnSwap"));
    swap->setToolTip(QStringLiteral("Exchange the old and the new file"));
    connect(swap, &QPushButton::clicked, this, &CompareDialog::Swap);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    ShowNames();
}

void CompareDialog::Swap() {
    swapped_ = !swapped_;
    ShowNames();
}

void CompareDialog::ShowNames() {
    auto describe = [](const QString& file, bool open) {
        // Only the file name is shown, the full path goes into the tooltip, and "(open file)"
        // marks the side holding the open file. Example: with open file "a/x.xml" and other file
        // "b/y.xml" swapped, Old reads "y.xml" and New reads "x.xml (open file)".
        return QFileInfo(file).fileName() + (open ? QStringLiteral(" (open file)") : QString());
    };
    oldName_->setText(describe(swapped_ ? otherFile_ : openFile_, !swapped_));
    oldName_->setToolTip(swapped_ ? otherFile_ : openFile_);
    newName_->setText(describe(swapped_ ? openFile_ : otherFile_, swapped_));
    newName_->setToolTip(swapped_ ? openFile_ : otherFile_);
}

}  // namespace orrindale::gui
