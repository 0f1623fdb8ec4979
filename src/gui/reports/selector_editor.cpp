/*
 * Edits one selector of a part column in a fixed-size dialog: a name combo whose list is refilled
 * from a provider each time it drops down, a "Change To" edit and a footnote edit. SetKind picks
 * the caption and label; OK is enabled only while the trimmed name is non-empty, refreshed on
 * every text change and after each refill. acceptIfValid warns for a notes selector with neither
 * "Change To" nor footnote but accepts all the same. Callers set the provider, kind and texts
 * before showing it, then read the trimmed values.
 */
#include "gui/reports/selector_editor.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/reports/pivot_definition.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/dialogs/filter_dialog.h"
#include "gui/reports/report_grid.h"

namespace orrindale::gui {

SelectorEditor::SelectorEditor(QWidget* parent)
    : QDialog(parent),
      nameLabel_(new QLabel(this)),
      nameCombo_(new DropDownComboBox(this)),
      stubEdit_(new QLineEdit(this)),
      footnoteEdit_(new QLineEdit(this)),
      imgWaiting_(new QProgressBar(this)),
      okButton_(new QPushButton(QStringLiteral("&OK"), this)),
      cancelButton_(new QPushButton(QStringLiteral("&Cancel"), this)) {
    setObjectName(QStringLiteral("frmRowEditor"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(ReportFont(9));

    nameLabel_->setObjectName(QStringLiteral("lblName"));
    nameLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameLabel_->setBuddy(nameCombo_);
    nameCombo_->setObjectName(QStringLiteral("cboName"));
    // Typed text is not added to the list, and no completer offers values while typing.
    nameCombo_->setEditable(true);
    nameCombo_->setInsertPolicy(QComboBox::NoInsert);
    nameCombo_->setCompleter(nullptr);
    nameCombo_->setMaxVisibleItems(20);
    auto* stubLabel = new QLabel(QStringLiteral("Change To:"), this);
    stubLabel->setObjectName(QStringLiteral("lblStub"));
    stubLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stubLabel->setBuddy(stubEdit_);
    stubEdit_->setObjectName(QStringLiteral("edtStub"));
    stubEdit_->setToolTip(QStringLiteral(
        "To rename, group or split values (e.g. \"Front Left\" to \"Front\" for the \"Left\" part column)"));
    auto* footnoteLabel = new QLabel(QStringLiteral("Footnote:"), this);
    footnoteLabel->setObjectName(QStringLiteral("lblFootnote"));
    footnoteLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footnoteLabel->setBuddy(footnoteEdit_);
    footnoteEdit_->setObjectName(QStringLiteral("edtFootnote"));
    footnoteEdit_->setToolTip(QStringLiteral("Append this value to Part Column"));

    // The indicator shows only while the provider runs in FillNames.
    SetUpWaitingIndicator(imgWaiting_);

    okButton_->setObjectName(QStringLiteral("btnOK"));
    okButton_->setDefault(true);
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(12);
    fields->addWidget(nameLabel_, 0, 0);
    fields->addWidget(nameCombo_, 0, 1);
    fields->addWidget(imgWaiting_, 0, 2);
    fields->addWidget(stubLabel, 1, 0);
    fields->addWidget(stubEdit_, 1, 1);
    fields->addWidget(footnoteLabel, 2, 0);
    fields->addWidget(footnoteEdit_, 2, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnMinimumWidth(0, 90);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 14);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(547, 219);

    // The list is filled on each drop-down, not when the dialog opens, so it reflects the rows at
    // that moment.
    connect(nameCombo_, &DropDownComboBox::aboutToDropDown, this, &SelectorEditor::FillNames);
    connect(nameCombo_, &QComboBox::currentTextChanged, this, &SelectorEditor::UpdateOk);
    connect(okButton_, &QPushButton::clicked, this, &SelectorEditor::acceptIfValid);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Starting with kind 0 and an empty name, OK is disabled until a name is typed or picked.
    SetKind(0);
    UpdateOk();
}

void SelectorEditor::SetKind(int kind) {
    kind_ = kind;
    // Kinds outside 0 to 3 take the label of kind 0, while kind_ keeps the value given; e.g.
    // SetKind(7) shows the part-type label and Kind() returns 7.
    QString label = QString::fromLatin1(PartSelectorList(kind >= 0 && kind <= 3 ? kind : 0).Label());
    setWindowTitle(QStringLiteral("Add/Edit ") + label);
    nameLabel_->setText(label + QLatin1Char(':'));
}

void SelectorEditor::Clear() {
    // Leaves the footnote as it was.
    nameCombo_->setEditText(QString());
    stubEdit_->clear();
}

void SelectorEditor::SetName(const QString& name) {
    nameCombo_->setEditText(name);
}
void SelectorEditor::SetStub(const QString& stub) {
    stubEdit_->setText(stub);
}
void SelectorEditor::SetFootnote(const QString& footnote) {
    footnoteEdit_->setText(footnote);
}
QString SelectorEditor::Name() const {
    // Trimming makes a name of spaces only empty, which keeps OK disabled.
    return nameCombo_->currentText().trimmed();
}
QString SelectorEditor::Stub() const {
    return stubEdit_->text().trimmed();
}
QString SelectorEditor::Footnote() const {
    return footnoteEdit_->text().trimmed();
}

QString SelectorEditor::StoredName() const {
    QString name = Name();
    // The placeholder text kEmptyValueText shown in the list stands for an empty stored name.
    return name == ToQ(kEmptyValueText) ? QString() : name;
}

void SelectorEditor::FillNames() {
    if (!provider_) return;
    // The typed text is taken before the list is replaced and handed to ReplaceDropDownItems with
    // the new values.
    QString typed = nameCombo_->currentText();
    std::vector<std::string> values;
    try {
        // The wait cursor stays only for this block, and is restored also when the provider
        // throws.
        ReportWaitCursor wait;
        imgWaiting_->show();
        values = provider_();
        imgWaiting_->hide();
    } catch (const std::exception& e) {
        imgWaiting_->hide();
        Dialogs().ShowError(this, QString::fromUtf8(e.what()));
        // On an error the list is left as it was.
        return;
    }
    ReplaceDropDownItems(nameCombo_, values, typed);
    // OK is refreshed from the text the combo holds after the refill.
    UpdateOk();
}

void SelectorEditor::UpdateOk() {
    okButton_->setEnabled(!Name().isEmpty());
}

void SelectorEditor::acceptIfValid() {
    // acceptIfValid is public, so callers outside the button are held to the same rule of a
    // non-empty name.
    if (!okButton_->isEnabled()) return;
    // The warning only informs: with one OK button, the dialog accepts afterwards either way.
    if (kind_ == PartSelectorList::kApplNotes && Stub().isEmpty() && Footnote().isEmpty())
        Dialogs().MessageBox(this, DialogService::Icon::Warning,
                             QStringLiteral("Warning: Having no \"Change To\" or \"Footnote\" effectively "
                                            "deletes these notes from applications"),
                             QMessageBox::Ok, QMessageBox::Ok);
    accept();
}

}  // namespace orrindale::gui
