/*
 * Builds the Export dialog and turns its controls into the settings that the getters return after
 * OK. The save-file button asks the installed dialog service for a path and writes the answer into
 * the file name box. The formats it offers depend on the row count set beforehand. Editing the box
 * enables or disables OK. The OK button only fires an action, whose handler reads the name and
 * check boxes into the fields and then accepts. Callers set the file name, row count and Ref
 * availability before showing the dialog.
 */
#include "gui/dialogs/export_dialog.h"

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

#include "gui/common/qt_text.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/window/grid_util.h"

namespace orrindale::gui {

ExportDialog::ExportDialog(QWidget* parent)
    : QDialog(parent),
      fileNameEdit_(new QLineEdit(this)),
      chooseFileButton_(new QToolButton(this)),
      fingerprintCheckBox_(new QCheckBox(QStringLiteral("Include App Fingerprint (GUID)"), this)),
      separateRefsCheckBox_(new QCheckBox(QStringLiteral("Generate Separate Apps for each Ref"), this)),
      separateYearsCheckBox_(new QCheckBox(QStringLiteral("Generate Separate Apps for each Year"), this)),
      okAction_(new QAction(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("frmExportDialog"));
    setWindowTitle(QStringLiteral("Export"));
    // A fixed-size dialog with a title bar, system menu and close button, but no minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* label = new QLabel(QStringLiteral("File Name:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = label->font();
    // The heading is a quarter larger than the default label font, e.g. 8 pt becomes 10 pt.
    labelFont.setPointSizeF(labelFont.pointSizeF() * 1.25);
    label->setFont(labelFont);
    label->setBuddy(fileNameEdit_);

    fileNameEdit_->setObjectName(QStringLiteral("edtFileName"));
    fileNameEdit_->setMinimumWidth(360);
    chooseFileButton_->setObjectName(QStringLiteral("btnSaveDialog"));
    chooseFileButton_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    chooseFileButton_->setToolTip(QStringLiteral("Save File Dialog"));
    chooseFileButton_->setAutoRaise(false);
    // The button matches the box's height and is 6 pixels wider than that, so it sits as a
    // near-square beside the box.
    chooseFileButton_->setFixedHeight(fileNameEdit_->sizeHint().height());
    chooseFileButton_->setFixedWidth(fileNameEdit_->sizeHint().height() + 6);
    connect(chooseFileButton_, &QToolButton::clicked, this, &ExportDialog::chooseFileName);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    options->setObjectName(QStringLiteral("GroupBox1"));
    fingerprintCheckBox_->setObjectName(QStringLiteral("chkFingerprint"));
    fingerprintCheckBox_->setToolTip(QStringLiteral("Add column for unique application identifier"));
    separateRefsCheckBox_->setObjectName(QStringLiteral("chkSeparateRefs"));
    separateRefsCheckBox_->setToolTip(QStringLiteral("Create an output row for each ref found"));
    // Off until SetRefsEnabled turns it on.
    separateRefsCheckBox_->setEnabled(false);
    separateYearsCheckBox_->setObjectName(QStringLiteral("chkSeparateYears"));
    separateYearsCheckBox_->setToolTip(QStringLiteral("Create an output row for each year in year range"));
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setSpacing(10);
    optionsLayout->setContentsMargins(14, 12, 14, 14);
    optionsLayout->addWidget(fingerprintCheckBox_);
    optionsLayout->addWidget(separateRefsCheckBox_);
    optionsLayout->addWidget(separateYearsCheckBox_);

    okAction_->setObjectName(QStringLiteral("alOK"));
    auto* buttons = new QDialogButtonBox(this);
    okButton_ = buttons->addButton(QDialogButtonBox::Ok);
    okButton_->setObjectName(QStringLiteral("btnOK"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Clicking OK and triggering the action by any other means both reach the same check in
    // acceptIfValid.
    connect(okButton_, &QPushButton::clicked, okAction_, &QAction::trigger);
    connect(okAction_, &QAction::triggered, this, &ExportDialog::acceptIfValid);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fileNameEdit_, &QLineEdit::textChanged, this, &ExportDialog::updateOkEnabled);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(fileNameEdit_, 1);
    nameRow->addWidget(chooseFileButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(label);
    layout->addSpacing(2);
    layout->addLayout(nameRow);
    layout->addSpacing(14);
    layout->addWidget(options);
    layout->addSpacing(18);
    layout->addWidget(buttons);
    // A fixed width, the same on every desktop; the height the controls need, so no empty band above the
    // buttons.
    setFixedWidth(477);
    // Must follow the layout's construction, since sizeHint is the height the filled layout asks
    // for.
    setFixedHeight(sizeHint().height());

    fileNameEdit_->setFocus();
    // The box starts empty, so OK starts disabled.
    updateOkEnabled();
}

void ExportDialog::SetFileName(const QString& name) {
    // fileName_ is overwritten on OK, while proposedName_ keeps the loaded name for every later
    // save dialog; neither fills the file name box.
    fileName_ = name;
    proposedName_ = name;
}

void ExportDialog::SetRefsEnabled(bool enabled) {
    separateRefsCheckBox_->setEnabled(enabled);
    // Unchecked on disabling, so a check left from before cannot count.
    if (!enabled) separateRefsCheckBox_->setChecked(false);
    // A greyed-out choice says why.
    separateRefsCheckBox_->setToolTip(
        enabled ? QString() : QStringLiteral("The applications of this file have no ref attribute."));
}

void ExportDialog::updateOkEnabled() {
    // Any character counts, spaces too.
    bool enabled = !fileNameEdit_->text().isEmpty();
    // The action is switched along with the button, so it cannot accept while the box is empty
    // either.
    okAction_->setEnabled(enabled);
    okButton_->setEnabled(enabled);
}

void ExportDialog::chooseFileName() {
    // At or above the threshold the workbook type is not offered, and a typed name without
    // extension gets csv.
    const bool textOnly = rowCount_ >= kTextOnlyRows;
    QString chosen =
        Dialogs().GetSaveFileName(this, QString::fromLatin1(kTitle), WithoutExtension(proposedName_),
                                  QString::fromLatin1(textOnly ? kTextFormats : kAllFormats),
                                  textOnly ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    // Cancel leaves the box as it was.
    if (chosen.isEmpty()) return;
    // More rows than a sheet takes below its heading: a workbook name becomes tab-delimited text.
    if (rowCount_ > kTextOnlyRows && chosen.right(5) == QLatin1String(".xlsx"))
        chosen = chosen.left(chosen.size() - 5) + QStringLiteral(".txt");
    fileNameEdit_->setText(chosen);
}

void ExportDialog::acceptIfValid() {
    // Guards a trigger that arrives while the box is empty.
    if (fileNameEdit_->text().isEmpty()) return;
    std::string name = ToStd(fileNameEdit_->text());
    // The format is decided from name first, and fileName_ is read back from name afterwards, so
    // the stored path is whatever name holds after that call.
    outputFormat_ = OutputFormatForFileName(name);
    fileName_ = ToQ(name);
    includeFingerprint_ = fingerprintCheckBox_->isChecked();
    // A disabled Ref option reads as off even if checked.
    separateRefs_ = separateRefsCheckBox_->isEnabled() && separateRefsCheckBox_->isChecked();
    separateYears_ = separateYearsCheckBox_->isChecked();
    accept();
}

}  // namespace orrindale::gui
