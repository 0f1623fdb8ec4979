/*
 * Modal form that edits the application settings: Load copies an AppSettingsClass into the
 * controls, and Store writes them back. The grid font is not typed in. It is held in fontName_ and
 * fontSize_, changed only through the font dialog, and shown as read-only text by ShowFont. OK is
 * enabled only while the missing-value format contains "%d", and both the OK button and the acOK_
 * action pass through that check before accept. The model-logic checkbox is kept hidden, so its
 * value goes from Load to Store untouched.
 */
#include "settings_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/app_settings_class.h"
#include "dialog_service.h"
#include "qt_text.h"

namespace orrindale::gui {

namespace {

// Makes a named label owned by parent, so the caller never deletes it.
QLabel* Caption(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent),
      edtFont_(new QLineEdit(this)),
      btnFont_(new QPushButton(QStringLiteral("..."), this)),
      chkBoldHeads_(new QCheckBox(QStringLiteral("Bold Headings"), this)),
      edtMissingFormat_(new QLineEdit(this)),
      chkRemovePositionNA_(new QCheckBox(QStringLiteral("Remove N/A Positions"), this)),
      chkAppsOnly_(new QCheckBox(QStringLiteral("Include Only <App> Elements"), this)),
      chkDisableModelLogic_(new QCheckBox(
          QStringLiteral("Disable Ambiguous Model Name Logic (which adds Vehicle Type)"), this)),
      acOK_(new QAction(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Program Settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);

    QLabel* fontLabel = Caption("Label2", QStringLiteral("Grid Font"), this);
    edtFont_->setObjectName(QStringLiteral("edtFont"));
    // Read-only with click focus only, so tabbing skips it and the font changes only through
    // btnFont_.
    edtFont_->setReadOnly(true);
    edtFont_->setFocusPolicy(Qt::ClickFocus);
    // The caption's buddy is the button, since the edit itself takes no input.
    fontLabel->setBuddy(btnFont_);
    btnFont_->setObjectName(QStringLiteral("btnFont"));
    QFont bold = btnFont_->font();
    bold.setBold(true);
    btnFont_->setFont(bold);
    // Not auto-default, so Enter in the dialog does not open the font dialog.
    btnFont_->setAutoDefault(false);
    // Sized from the edit's height. For example, an edit 22 pixels high gives a 32 by 22 button.
    btnFont_->setFixedSize(edtFont_->sizeHint().height() + 10, edtFont_->sizeHint().height());
    connect(btnFont_, &QPushButton::clicked, this, &SettingsDialog::btnFontClick);
    chkBoldHeads_->setObjectName(QStringLiteral("chkBoldHeads"));

    QLabel* formatLabel = Caption("Label1", QStringLiteral("Missing Value Display Format"), this);
    edtMissingFormat_->setObjectName(QStringLiteral("edtMissingFormat"));
    edtMissingFormat_->setToolTip(QStringLiteral("Must include a \"%d\" representing the ID value."));
    formatLabel->setBuddy(edtMissingFormat_);
    chkRemovePositionNA_->setObjectName(QStringLiteral("chkRemovePositionNA"));
    chkAppsOnly_->setObjectName(QStringLiteral("chkAppsOnly"));
    // Never shown: its stored value passes through unchanged.
    chkDisableModelLogic_->setObjectName(QStringLiteral("chkDisableModelLogic"));
    chkDisableModelLogic_->setVisible(false);

    acOK_->setObjectName(QStringLiteral("acOK"));
    auto* buttons = new QDialogButtonBox(this);
    btnOK_ = buttons->addButton(QDialogButtonBox::Ok);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // The button triggers acOK_ rather than calling accept, so every path to OK passes the enabled
    // check in the action's handler.
    connect(btnOK_, &QPushButton::clicked, acOK_, &QAction::trigger);
    connect(acOK_, &QAction::triggered, this, [this] {
        // Accepts only when acOKUpdate has enabled the action, that is, when the format contains
        // "%d".
        if (acOK_->isEnabled()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtMissingFormat_, &QLineEdit::textChanged, this, &SettingsDialog::acOKUpdate);

    auto* fontRow = new QHBoxLayout;
    fontRow->setSpacing(4);
    fontRow->addWidget(edtFont_, 1);
    fontRow->addWidget(btnFont_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(6);
    layout->addWidget(fontLabel);
    layout->addLayout(fontRow);
    layout->addWidget(chkBoldHeads_);
    layout->addSpacing(16);
    layout->addWidget(formatLabel);
    layout->addWidget(edtMissingFormat_);
    layout->addSpacing(16);
    layout->addWidget(chkRemovePositionNA_);
    layout->addWidget(chkAppsOnly_);
    layout->addWidget(chkDisableModelLogic_);
    layout->addSpacing(18);
    layout->addWidget(buttons);
    // The documented width; the height the controls need, so no empty band above the buttons.
    setFixedWidth(493);
    setFixedHeight(sizeHint().height());

    // Sets the first OK state; the format is empty at construction, so OK starts disabled.
    acOKUpdate();
}

void SettingsDialog::SetFontName(const QString& name) {
    fontName_ = name;
    ShowFont();
}

void SettingsDialog::SetFontSize(int size) {
    fontSize_ = size;
    ShowFont();
}

// Rebuilds the text from the fields. For example, name "Serif" and size 10 give "Serif 10pt".
void SettingsDialog::ShowFont() {
    edtFont_->setText(QStringLiteral("%1 %2pt").arg(fontName_).arg(fontSize_));
}

QString SettingsDialog::MissingFormat() const {
    return edtMissingFormat_->text();
}
void SettingsDialog::SetMissingFormat(const QString& format) {
    edtMissingFormat_->setText(format);
}
bool SettingsDialog::BoldHeadings() const {
    return chkBoldHeads_->isChecked();
}
void SettingsDialog::SetBoldHeadings(bool on) {
    chkBoldHeads_->setChecked(on);
}
bool SettingsDialog::ModelLogicOff() const {
    return chkDisableModelLogic_->isChecked();
}
void SettingsDialog::SetModelLogicOff(bool on) {
    chkDisableModelLogic_->setChecked(on);
}
bool SettingsDialog::HideNAPositions() const {
    return chkRemovePositionNA_->isChecked();
}
void SettingsDialog::SetHideNAPositions(bool on) {
    chkRemovePositionNA_->setChecked(on);
}
bool SettingsDialog::AppElementsOnly() const {
    return chkAppsOnly_->isChecked();
}
void SettingsDialog::SetAppElementsOnly(bool on) {
    chkAppsOnly_->setChecked(on);
}

// Name and size each refresh the font text. SetMissingFormat sets the text, and a changed text
// reaches acOKUpdate through textChanged, so OK matches the loaded format.
void SettingsDialog::Load(const AppSettingsClass& settings) {
    SetFontName(ToQ(settings.FontName()));
    SetFontSize(settings.FontSize());
    SetBoldHeadings(settings.BoldHeadFlag());
    SetModelLogicOff(settings.DisableModelLogicFlag());
    SetHideNAPositions(settings.RemovePositionNA());
    SetAppElementsOnly(settings.AppsOnly());
    SetMissingFormat(ToQ(settings.MissingValueFormat()));
}

// Writes every control back, including the hidden model-logic flag. The font comes from the
// fields, not from the edit text. No "%d" check is made here; the OK gate enforces it.
void SettingsDialog::Store(AppSettingsClass& settings) const {
    settings.SetMissingValueFormat(ToStd(MissingFormat()));
    settings.SetFontName(ToStd(fontName_));
    settings.SetFontSize(fontSize_);
    settings.SetBoldHeadFlag(BoldHeadings());
    settings.SetDisableModelLogicFlag(ModelLogicOff());
    settings.SetRemovePositionNA(HideNAPositions());
    settings.SetAppsOnly(AppElementsOnly());
}

void SettingsDialog::btnFontClick() {
    FontOptions options;
    options.scalableOnly = true;
    options.minSize = kMinFontSize;
    options.maxSize = kMaxFontSize;
    // Starts from dialogFont_, the last font chosen here, and limits the choice to scalable fonts
    // between kMinFontSize and kMaxFontSize.
    std::optional<QFont> chosen = Dialogs().GetFont(this, dialogFont_, QStringLiteral("Font"), options);
    // A cancelled dialog changes nothing.
    if (!chosen) return;
    // The next time the font dialog starts from the font chosen now.
    dialogFont_ = *chosen;
    // With the same family and size as now, only dialogFont_ is updated.
    if (chosen->family() == fontName_ && chosen->pointSize() == fontSize_) return;
    // Only the name and the size are kept; style and colour are not the grid's to take.
    fontName_ = chosen->family();
    fontSize_ = chosen->pointSize();
    ShowFont();
}

void SettingsDialog::acOKUpdate() {
    // The format must be able to show an identifier.
    bool enabled = edtMissingFormat_->text().contains(QStringLiteral("%d"));
    // Both the action and the button are switched, so neither a click nor a trigger of acOK_ can
    // accept. For example, "N/A" disables OK and "N/A %d" enables it.
    acOK_->setEnabled(enabled);
    btnOK_->setEnabled(enabled);
}

bool SettingsDialog::event(QEvent* event) {
    // Each activation rewrites the font text from fontName_ and fontSize_.
    if (event->type() == QEvent::WindowActivate) ShowFont();
    return QDialog::event(event);
}

}  // namespace orrindale::gui
