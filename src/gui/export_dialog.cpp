/*
 * Collects an export file name and three options in a fixed-size dialog. The name can be typed or
 * chosen in the save dialog, which offers only text formats once rowCount_ reaches kTextOnlyRows.
 * OK goes through alOK_ to alOKExecute, which copies the name, the output format derived from it
 * and the check boxes into member fields before accepting, so the caller reads those fields rather
 * than the widgets. The refs option starts disabled until SetRefsEnabled turns it on.
 */
#include "export_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialog_service.h"
#include "grid_util.h"
#include "qt_text.h"

namespace orrindale::gui {

ExportDialog::ExportDialog(QWidget* parent)
    : QDialog(parent),
      edtFileName_(new QLineEdit(this)),
      btnSaveDialog_(new QToolButton(this)),
      chkFingerprint_(new QCheckBox(QStringLiteral("Include App Fingerprint (GUID)"), this)),
      chkSeparateRefs_(new QCheckBox(QStringLiteral("Generate Separate Apps for each Ref"), this)),
      chkSeparateYears_(new QCheckBox(QStringLiteral("Generate Separate Apps for each Year"), this)),
      alOK_(new QAction(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("frmExportDialog"));
    setWindowTitle(QStringLiteral("Export"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* label = new QLabel(QStringLiteral("File Name:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = label->font();
    // The caption is drawn at one and a quarter times the default point size.
    labelFont.setPointSizeF(labelFont.pointSizeF() * 1.25);
    label->setFont(labelFont);
    label->setBuddy(edtFileName_);

    edtFileName_->setObjectName(QStringLiteral("edtFileName"));
    edtFileName_->setMinimumWidth(360);
    btnSaveDialog_->setObjectName(QStringLiteral("btnSaveDialog"));
    btnSaveDialog_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btnSaveDialog_->setToolTip(QStringLiteral("Save File Dialog"));
    btnSaveDialog_->setAutoRaise(false);
    // The save button is as high as the edit and 6 pixels wider than high.
    btnSaveDialog_->setFixedHeight(edtFileName_->sizeHint().height());
    btnSaveDialog_->setFixedWidth(edtFileName_->sizeHint().height() + 6);
    connect(btnSaveDialog_, &QToolButton::clicked, this, &ExportDialog::btnSaveDialogClick);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    options->setObjectName(QStringLiteral("GroupBox1"));
    chkFingerprint_->setObjectName(QStringLiteral("chkFingerprint"));
    chkFingerprint_->setToolTip(QStringLiteral("Add column for unique application identifier"));
    chkSeparateRefs_->setObjectName(QStringLiteral("chkSeparateRefs"));
    chkSeparateRefs_->setToolTip(QStringLiteral("Create an output row for each ref found"));
    // Disabled until SetRefsEnabled(true); the constructor cannot tell whether the file has refs.
    chkSeparateRefs_->setEnabled(false);
    chkSeparateYears_->setObjectName(QStringLiteral("chkSeparateYears"));
    chkSeparateYears_->setToolTip(QStringLiteral("Create an output row for each year in year range"));
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setSpacing(10);
    optionsLayout->setContentsMargins(14, 12, 14, 14);
    optionsLayout->addWidget(chkFingerprint_);
    optionsLayout->addWidget(chkSeparateRefs_);
    optionsLayout->addWidget(chkSeparateYears_);

    alOK_->setObjectName(QStringLiteral("alOK"));
    auto* buttons = new QDialogButtonBox(this);
    btnOK_ = buttons->addButton(QDialogButtonBox::Ok);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK_, &QPushButton::clicked, alOK_, &QAction::trigger);
    // The button triggers the action, so OK runs through alOKExecute however the action is
    // triggered.
    connect(alOK_, &QAction::triggered, this, &ExportDialog::alOKExecute);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtFileName_, &QLineEdit::textChanged, this, &ExportDialog::alOKUpdate);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(edtFileName_, 1);
    nameRow->addWidget(btnSaveDialog_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(label);
    layout->addSpacing(2);
    layout->addLayout(nameRow);
    layout->addSpacing(14);
    layout->addWidget(options);
    layout->addSpacing(18);
    layout->addWidget(buttons);
    // The documented width; the height the controls need, so no empty band above the buttons.
    setFixedWidth(477);
    // Taken after the layout is complete, so the hint covers every control.
    setFixedHeight(sizeHint().height());

    edtFileName_->setFocus();
    // The name box starts empty, so OK starts disabled.
    alOKUpdate();
}

void ExportDialog::SetFileName(const QString& name) {
    fileName_ = name;
    // proposedName_ only seeds the save dialog; fileName_ is overwritten on OK with the final
    // name.
    proposedName_ = name;
}

void ExportDialog::SetRefsEnabled(bool enabled) {
    chkSeparateRefs_->setEnabled(enabled);
    // Disabling also unchecks the box, so a hidden earlier choice cannot reach the export.
    if (!enabled) chkSeparateRefs_->setChecked(false);
    // A greyed-out choice says why.
    chkSeparateRefs_->setToolTip(enabled ? QString()
                                         : QStringLiteral("The applications of this file have no ref attribute."));
}

void ExportDialog::alOKUpdate() {
    // Any character counts, spaces too.
    bool enabled = !edtFileName_->text().isEmpty();
    alOK_->setEnabled(enabled);
    btnOK_->setEnabled(enabled);
}

void ExportDialog::btnSaveDialogClick() {
    // At or above kTextOnlyRows rows the save dialog offers only text formats and defaults to csv.
    const bool textOnly = rowCount_ >= kTextOnlyRows;
    QString chosen =
        Dialogs().GetSaveFileName(this, QString::fromLatin1(kTitle), WithoutExtension(proposedName_),
                                  QString::fromLatin1(textOnly ? kTextFormats : kAllFormats),
                                  textOnly ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    // A cancelled dialog returns an empty string and leaves the typed name as it was.
    if (chosen.isEmpty()) return;
    // More rows than a sheet takes below its heading: a workbook name becomes tab-delimited text.
    if (rowCount_ > kTextOnlyRows && chosen.right(5) == QLatin1String(".xlsx"))
        chosen = chosen.left(chosen.size() - 5) + QStringLiteral(".txt");
    edtFileName_->setText(chosen);
}

void ExportDialog::alOKExecute() {
    // Rechecked here because the action can be triggered apart from the button's enabled state.
    if (edtFileName_->text().isEmpty()) return;
    std::string name = ToStd(edtFileName_->text());
    // The format is derived from the name's extension by OutputFormatForFileName.
    outputFormat_ = OutputFormatForFileName(name);
    fileName_ = ToQ(name);
    includeFingerprint_ = chkFingerprint_->isChecked();
    // A disabled refs box counts as unchecked whatever its check state.
    separateRefs_ = chkSeparateRefs_->isEnabled() && chkSeparateRefs_->isChecked();
    separateYears_ = chkSeparateYears_->isChecked();
    accept();
}

}  // namespace orrindale::gui
