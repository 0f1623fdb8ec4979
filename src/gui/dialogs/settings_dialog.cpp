/*
 * Edits the program settings in a fixed-size dialog. Load copies values from AppSettings into the
 * controls and into fontName_ and fontSize_; Store copies them back without applying or saving.
 * The font is held in those two fields rather than read from a control, and ShowFont redraws the
 * read-only font box from them. OK goes through okAction_, which is enabled only while the
 * missing-value format contains "%d", so the dialog can only be accepted with such a format. The
 * font and folder buttons open dialogs through Dialogs() and change the fields only when something
 * is chosen.
 */
#include "gui/dialogs/settings_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/app_settings.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/dialog_service.h"

namespace orrindale::gui {

namespace {

// Builds a caption label with the given object name; it is parented to the dialog, so Qt deletes
// it with the dialog.
QLabel* Caption(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

SettingsDialog::SettingsDialog(QWidget* parent)
    : QDialog(parent),
      fontEdit_(new QLineEdit(this)),
      fontButton_(new QPushButton(QStringLiteral("..."), this)),
      boldHeadsCheckBox_(new QCheckBox(QStringLiteral("Bold Headings"), this)),
      missingFormatEdit_(new QLineEdit(this)),
      schemaFolderEdit_(new QLineEdit(this)),
      schemaFolderButton_(new QPushButton(QStringLiteral("..."), this)),
      removePositionNaCheckBox_(new QCheckBox(QStringLiteral("Remove N/A Positions"), this)),
      appsOnlyCheckBox_(new QCheckBox(QStringLiteral("Include Only <App> Elements"), this)),
      disableModelLogicCheckBox_(new QCheckBox(
          QStringLiteral("Disable Ambiguous Model Name Logic (which adds Vehicle Type)"), this)),
      okAction_(new QAction(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Program Settings"));
    // Requests a fixed-size frame that stays above other windows, with a system menu and a close
    // button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);

    QLabel* fontLabel = Caption("Label2", QStringLiteral("Grid Font"), this);
    fontEdit_->setObjectName(QStringLiteral("edtFont"));
    fontEdit_->setReadOnly(true);
    // Tab skips the read-only font box; a click can still focus it, for example to select its
    // text.
    fontEdit_->setFocusPolicy(Qt::ClickFocus);
    // The caption's buddy is the button, since the box beside it cannot be edited.
    fontLabel->setBuddy(fontButton_);
    fontButton_->setObjectName(QStringLiteral("btnFont"));
    QFont bold = fontButton_->font();
    bold.setBold(true);
    fontButton_->setFont(bold);
    // Not auto-default, so focusing this button never makes it the button that Enter presses.
    fontButton_->setAutoDefault(false);
    // Sized from the edit's hinted height: for a 22-pixel edit the button is 32 by 22.
    fontButton_->setFixedSize(fontEdit_->sizeHint().height() + 10, fontEdit_->sizeHint().height());
    connect(fontButton_, &QPushButton::clicked, this, &SettingsDialog::chooseFont);
    boldHeadsCheckBox_->setObjectName(QStringLiteral("chkBoldHeads"));

    QLabel* formatLabel = Caption("Label1", QStringLiteral("Missing Value Display Format"), this);
    missingFormatEdit_->setObjectName(QStringLiteral("edtMissingFormat"));
    missingFormatEdit_->setToolTip(QStringLiteral("Must include a \"%d\" representing the ID value."));
    formatLabel->setBuddy(missingFormatEdit_);
    QLabel* schemaLabel = Caption("lblSchemaFolder", QStringLiteral("Schema Folder"), this);
    schemaFolderEdit_->setObjectName(QStringLiteral("edtSchemaFolder"));
    schemaFolderEdit_->setPlaceholderText(QStringLiteral("The folder of your ACES schema files (.xsd)"));
    schemaFolderEdit_->setToolTip(
        QStringLiteral("View > Validate Against Schema checks a file against the schema of its ACES version "
                       "from this folder."));
    schemaLabel->setBuddy(schemaFolderEdit_);
    schemaFolderButton_->setObjectName(QStringLiteral("btnSchemaFolder"));
    schemaFolderButton_->setFont(bold);
    schemaFolderButton_->setAutoDefault(false);
    // Matches the font button so both rows line up.
    schemaFolderButton_->setFixedSize(fontButton_->size());
    schemaFolderButton_->setToolTip(QStringLiteral("Choose the schema folder"));
    connect(schemaFolderButton_, &QPushButton::clicked, this, &SettingsDialog::chooseSchemaFolder);
    removePositionNaCheckBox_->setObjectName(QStringLiteral("chkRemovePositionNA"));
    appsOnlyCheckBox_->setObjectName(QStringLiteral("chkAppsOnly"));
    // Never shown: its stored value passes through unchanged.
    disableModelLogicCheckBox_->setObjectName(QStringLiteral("chkDisableModelLogic"));
    disableModelLogicCheckBox_->setVisible(false);

    okAction_->setObjectName(QStringLiteral("acOK"));
    auto* buttons = new QDialogButtonBox(this);
    // okButton_ is not set in the initializer list; it is assigned here, before anything that
    // calls updateOkEnabled.
    okButton_ = buttons->addButton(QDialogButtonBox::Ok);
    okButton_->setObjectName(QStringLiteral("btnOK"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(okButton_, &QPushButton::clicked, okAction_, &QAction::trigger);
    // The lambda accepts only while the action is enabled, so however the action is triggered, a
    // format without "%d" cannot close the dialog with OK.
    connect(okAction_, &QAction::triggered, this, [this] {
        if (okAction_->isEnabled()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after okButton_ exists, since updateOkEnabled writes to it on every edit of the
    // format.
    connect(missingFormatEdit_, &QLineEdit::textChanged, this, &SettingsDialog::updateOkEnabled);

    auto* fontRow = new QHBoxLayout;
    fontRow->setSpacing(4);
    fontRow->addWidget(fontEdit_, 1);
    fontRow->addWidget(fontButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(6);
    layout->addWidget(fontLabel);
    layout->addLayout(fontRow);
    layout->addWidget(boldHeadsCheckBox_);
    layout->addSpacing(16);
    layout->addWidget(formatLabel);
    layout->addWidget(missingFormatEdit_);
    layout->addSpacing(16);
    auto* schemaRow = new QHBoxLayout;
    schemaRow->setSpacing(4);
    schemaRow->addWidget(schemaFolderEdit_, 1);
    schemaRow->addWidget(schemaFolderButton_);
    layout->addWidget(schemaLabel);
    layout->addLayout(schemaRow);
    layout->addSpacing(16);
    layout->addWidget(removePositionNaCheckBox_);
    layout->addWidget(appsOnlyCheckBox_);
    layout->addWidget(disableModelLogicCheckBox_);
    layout->addSpacing(18);
    layout->addWidget(buttons);
    // A fixed width, the same on every desktop; the height the controls need, so no empty band above the
    // buttons.
    setFixedWidth(493);
    // Taken after the layout is complete, so the hint covers every control, the hidden check box
    // excluded.
    setFixedHeight(sizeHint().height());

    // The format box starts empty, so OK starts disabled until SetMissingFormat or the user
    // supplies "%d".
    updateOkEnabled();
}

// Each font setter redraws the box at once, so Load shows the font without waiting for activation.
void SettingsDialog::SetFontName(const QString& name) {
    fontName_ = name;
    ShowFont();
}

void SettingsDialog::SetFontSize(int size) {
    fontSize_ = size;
    ShowFont();
}

void SettingsDialog::ShowFont() {
    // For name "Serif" and size 11 this shows "Serif 11pt"; before any setter runs it shows "
    // 0pt".
    fontEdit_->setText(QStringLiteral("%1 %2pt").arg(fontName_).arg(fontSize_));
}

QString SettingsDialog::MissingFormat() const {
    return missingFormatEdit_->text();
}
void SettingsDialog::SetMissingFormat(const QString& format) {
    missingFormatEdit_->setText(format);
}
bool SettingsDialog::BoldHeadings() const {
    return boldHeadsCheckBox_->isChecked();
}
void SettingsDialog::SetBoldHeadings(bool on) {
    boldHeadsCheckBox_->setChecked(on);
}
bool SettingsDialog::ModelLogicOff() const {
    return disableModelLogicCheckBox_->isChecked();
}
void SettingsDialog::SetModelLogicOff(bool on) {
    disableModelLogicCheckBox_->setChecked(on);
}
bool SettingsDialog::HideNAPositions() const {
    return removePositionNaCheckBox_->isChecked();
}
void SettingsDialog::SetHideNAPositions(bool on) {
    removePositionNaCheckBox_->setChecked(on);
}
bool SettingsDialog::AppElementsOnly() const {
    return appsOnlyCheckBox_->isChecked();
}
void SettingsDialog::SetAppElementsOnly(bool on) {
    appsOnlyCheckBox_->setChecked(on);
}

QString SettingsDialog::SchemaFolder() const {
    // Trimmed, so a folder of only spaces reads back as empty, meaning no folder.
    return schemaFolderEdit_->text().trimmed();
}
void SettingsDialog::SetSchemaFolder(const QString& folder) {
    schemaFolderEdit_->setText(folder);
}

// SetMissingFormat emits textChanged, which re-runs updateOkEnabled for the loaded format.
void SettingsDialog::Load(const AppSettings& settings) {
    SetFontName(ToQ(settings.FontName()));
    SetFontSize(settings.FontSize());
    SetBoldHeadings(settings.BoldHeadFlag());
    SetModelLogicOff(settings.DisableModelLogicFlag());
    SetHideNAPositions(settings.RemovePositionNA());
    SetAppElementsOnly(settings.AppsOnly());
    SetMissingFormat(ToQ(settings.MissingValueFormat()));
    SetSchemaFolder(ToQ(settings.SchemaFolder()));
}

// Every value is written back, including the hidden check box, whose loaded value therefore passes
// through unchanged.
void SettingsDialog::Store(AppSettings& settings) const {
    settings.SetMissingValueFormat(ToStd(MissingFormat()));
    settings.SetFontName(ToStd(fontName_));
    settings.SetFontSize(fontSize_);
    settings.SetBoldHeadFlag(BoldHeadings());
    settings.SetDisableModelLogicFlag(ModelLogicOff());
    settings.SetRemovePositionNA(HideNAPositions());
    settings.SetAppsOnly(AppElementsOnly());
    settings.SetSchemaFolder(ToStd(SchemaFolder()));
}

void SettingsDialog::chooseSchemaFolder() {
    // The folder dialog starts at the current folder; a cancelled dialog returns an empty string
    // and leaves the folder as it was.
    QString chosen = Dialogs().GetExistingFolder(this, QStringLiteral("Schema Folder"), SchemaFolder());
    if (!chosen.isEmpty()) SetSchemaFolder(chosen);
}

void SettingsDialog::chooseFont() {
    // Only scalable fonts between kMinFontSize and kMaxFontSize points are offered.
    FontOptions options;
    options.scalableOnly = true;
    options.minSize = kMinFontSize;
    options.maxSize = kMaxFontSize;
    std::optional<QFont> chosen = Dialogs().GetFont(this, dialogFont_, QStringLiteral("Font"), options);
    // A cancelled font dialog changes nothing, not even the starting font of the next dialog.
    if (!chosen) return;
    // The next time the font dialog starts from the font chosen now.
    dialogFont_ = *chosen;
    // The same family and point size leaves the fields and the box untouched, even if the style
    // differed.
    if (chosen->family() == fontName_ && chosen->pointSize() == fontSize_) return;
    // Only the name and the size are kept; style and colour are not the grid's to take.
    fontName_ = chosen->family();
    fontSize_ = chosen->pointSize();
    ShowFont();
}

void SettingsDialog::updateOkEnabled() {
    // The format must be able to show an identifier.
    bool enabled = missingFormatEdit_->text().contains(QStringLiteral("%d"));
    okAction_->setEnabled(enabled);
    okButton_->setEnabled(enabled);
}

bool SettingsDialog::event(QEvent* event) {
    // Each activation of the window redraws the font box from fontName_ and fontSize_ before
    // normal handling.
    if (event->type() == QEvent::WindowActivate) ShowFont();
    return QDialog::event(event);
}

}  // namespace orrindale::gui
