/*
 * Dialog for adding or editing one row: a name picked or typed in an editable combo box, a "Change
 * To" stub and a footnote, each read back trimmed. The combo's list is filled from provider_ only
 * when it is about to drop down, with a progress bar shown while provider_ runs. The OK button
 * follows the name text through currentTextChanged and stays disabled while the trimmed name is
 * empty. SetKind chooses the title and the name label. With kind_ equal to
 * PartSelectorList::kApplNotes, pressing OK with both stub and footnote empty shows a warning
 * first and then accepts.
 */
#include "row_editor.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/reports/document_class.h"
#include "dialog_service.h"
#include "filter_dialog.h"
#include "qt_text.h"
#include "report_grid.h"

namespace orrindale::gui {

RowEditor::RowEditor(QWidget* parent)
    : QDialog(parent),
      lblName_(new QLabel(this)),
      cboName_(new DropDownComboBox(this)),
      edtStub_(new QLineEdit(this)),
      edtFootnote_(new QLineEdit(this)),
      imgWaiting_(new QProgressBar(this)),
      btnOK_(new QPushButton(QStringLiteral("&OK"), this)),
      btnCancel_(new QPushButton(QStringLiteral("&Cancel"), this)) {
    setObjectName(QStringLiteral("frmRowEditor"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(ReportFont(9));

    lblName_->setObjectName(QStringLiteral("lblName"));
    lblName_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblName_->setBuddy(cboName_);
    cboName_->setObjectName(QStringLiteral("cboName"));
    cboName_->setEditable(true);
    // Typed names are not added to the list and no completer pops up suggestions, so the drop-down
    // holds only what FillNames loads.
    cboName_->setInsertPolicy(QComboBox::NoInsert);
    cboName_->setCompleter(nullptr);
    cboName_->setMaxVisibleItems(20);
    auto* lblStub = new QLabel(QStringLiteral("Change To:"), this);
    lblStub->setObjectName(QStringLiteral("lblStub"));
    lblStub->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblStub->setBuddy(edtStub_);
    edtStub_->setObjectName(QStringLiteral("edtStub"));
    edtStub_->setToolTip(QStringLiteral(
        "To rename, group or split values (e.g. \"Front Left\" to \"Front\" for the \"Left\" part column)"));
    auto* lblFootnote = new QLabel(QStringLiteral("Footnote:"), this);
    lblFootnote->setObjectName(QStringLiteral("lblFootnote"));
    lblFootnote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFootnote->setBuddy(edtFootnote_);
    edtFootnote_->setObjectName(QStringLiteral("edtFootnote"));
    edtFootnote_->setToolTip(QStringLiteral("Append this value to Part Column"));

    SetUpWaitingIndicator(imgWaiting_);

    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(12);
    fields->addWidget(lblName_, 0, 0);
    fields->addWidget(cboName_, 0, 1);
    fields->addWidget(imgWaiting_, 0, 2);
    fields->addWidget(lblStub, 1, 0);
    fields->addWidget(edtStub_, 1, 1);
    fields->addWidget(lblFootnote, 2, 0);
    fields->addWidget(edtFootnote_, 2, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnMinimumWidth(0, 90);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 20, 16, 14);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(547, 219);

    // Names are fetched when the list drops down, not at construction, so opening the dialog does
    // not wait on provider_.
    connect(cboName_, &DropDownComboBox::aboutToDropDown, this, &RowEditor::FillNames);
    connect(cboName_, &QComboBox::currentTextChanged, this, &RowEditor::UpdateOk);
    connect(btnOK_, &QPushButton::clicked, this, &RowEditor::acOKExecute);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // SetKind(0) gives a title and label before any caller sets a kind; UpdateOk then disables OK
    // because the name starts empty.
    SetKind(0);
    UpdateOk();
}

void RowEditor::SetKind(int kind) {
    kind_ = kind;
    // Kinds outside 0..3 fall back to 0 for the label. For example, SetKind(7) shows kind 0's
    // label while kind_ keeps 7.
    QString label = QString::fromLatin1(PartSelectorList(kind >= 0 && kind <= 3 ? kind : 0).Label());
    setWindowTitle(QStringLiteral("Add/Edit ") + label);
    lblName_->setText(label + QLatin1Char(':'));
}

// Emptying the name disables OK through the currentTextChanged connection.
void RowEditor::Clear() {
    cboName_->setEditText(QString());
    edtStub_->clear();
}

void RowEditor::SetName(const QString& name) {
    cboName_->setEditText(name);
}
void RowEditor::SetStub(const QString& stub) {
    edtStub_->setText(stub);
}
void RowEditor::SetFootnote(const QString& footnote) {
    edtFootnote_->setText(footnote);
}
QString RowEditor::Name() const {
    return cboName_->currentText().trimmed();
}
QString RowEditor::Stub() const {
    return edtStub_->text().trimmed();
}
QString RowEditor::Footnote() const {
    return edtFootnote_->text().trimmed();
}

// The name as it is to be stored: when the typed name equals kEmptyValueText, an empty string is
// returned instead.
QString RowEditor::StoredName() const {
    QString name = Name();
    return name == ToQ(kEmptyValueText) ? QString() : name;
}

void RowEditor::FillNames() {
    // Without a provider the drop-down keeps whatever items it already has.
    if (!provider_) return;
    // The text typed so far is read before the items are replaced and is handed to
    // ReplaceDropDownItems.
    QString typed = cboName_->currentText();
    std::vector<std::string> values;
    try {
        ReportWaitCursor wait;
        imgWaiting_->show();
        values = provider_();
        imgWaiting_->hide();
    } catch (const std::exception& e) {
        imgWaiting_->hide();
        Dialogs().ShowError(this, QString::fromUtf8(e.what()));
        return;
    }
    ReplaceDropDownItems(cboName_, values, typed);
    // OK is checked again once the items have been replaced.
    UpdateOk();
}

void RowEditor::UpdateOk() {
    // The name is trimmed, so a name of only spaces keeps OK disabled.
    btnOK_->setEnabled(!Name().isEmpty());
}

void RowEditor::acOKExecute() {
    // Guards direct calls while the name is empty; a disabled button emits no clicked.
    if (!btnOK_->isEnabled()) return;
    // The warning only informs: it offers Ok alone, and the dialog is accepted afterwards either
    // way.
    if (kind_ == PartSelectorList::kApplNotes && Stub().isEmpty() && Footnote().isEmpty())
        Dialogs().MessageBox(this, DialogService::Icon::Warning,
                             QStringLiteral("Warning: Having no \"Change To\" or \"Footnote\" effectively "
                                            "deletes these notes from applications"),
                             QMessageBox::Ok, QMessageBox::Ok);
    accept();
}

}  // namespace orrindale::gui
