/*
 * Shows a pivot report in a dialog: the model hands the report's headings and rows to the grid,
 * and the window builds the report once, on its first showing, then lets the user view the
 * footnotes or save the grid. The build and the save both run on the user-interface thread and
 * report through Progress, which moves the bar, pumps events so Cancel and the close box still
 * reach the window, and answers false once cancelRequested_ is set. busy_ is the shared guard:
 * while it is set, reject and closeEvent only ask for cancellation, and the footnote, save and
 * About commands return at once. The model caches the last row it fetched, and SetRowCount drops
 * that cache inside a model reset.
 */
#include "gui/reports/pivot_report_view.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/reports/report_grid_source.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/aux_dialogs.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/window/row_viewer.h"

namespace orrindale::gui {

namespace {

// Ends a local event loop when the watched window is hidden (closed).
class HideWatcher : public QObject {
  public:
    // Parented to the watched window, so it is destroyed with it; it must be created before the
    // window is shown, or an early hide is missed.
    HideWatcher(QWidget* window, QEventLoop& loop) : QObject(window), loop_(loop) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Quitting on Hide rather than Close covers every way the window leaves the screen; the
        // event itself is passed on unfiltered.
        if (event->type() == QEvent::Hide) loop_.quit();
        return QObject::eventFilter(watched, event);
    }

  private:
    QEventLoop& loop_;
};

}  // namespace

// ---- Model

PivotReportModel::PivotReportModel(const PivotReport& report, QObject* parent)
    : QAbstractTableModel(parent), report_(report) {}

int PivotReportModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a child index of a flat table, so it has no rows; rows_ comes only from
    // SetRowCount, so the grid stays empty until the window sets it after the build.
    return parent.isValid() ? 0 : rows_;
}

int PivotReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : report_.HeadingCount();
}

// data asks for several roles of each cell, so repeated calls for one row reuse a single GetRow;
// e.g. painting row 5, columns 0 to 3, with three roles each fetches the row once if no other row
// is asked for in between. The reference stays valid only until a call for another row.
const ReportRow& PivotReportModel::Row(int row) const {
    if (cachedIndex_ != row || !cachedRow_) {
        cachedRow_ = report_.GetRow(row);
        cachedIndex_ = row;
    }
    return *cachedRow_;
}

QVariant PivotReportModel::data(const QModelIndex& index, int role) const {
    // Indexes past rows_ or the heading count give an empty value instead of reaching the report.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= report_.HeadingCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return ToQ(Row(index.row()).GetCell(index.column()));
        case Qt::ForegroundRole:
            // The colour applies to every cell of the row; ReportGridSource::RowIsRed reads it
            // back from column 0, so the export sees exactly these colours.
            if (Row(index.row()).HasUnassigned()) return QColor(Qt::red);
            return {};
        case Qt::BackgroundRole:
            if (Row(index.row()).IsCollision(index.column())) return QColor(Qt::yellow);
            return {};
        default:
            return {};
    }
}

QVariant PivotReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal display text comes from the report; other roles and the vertical header
    // fall back to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= report_.HeadingCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return ToQ(report_.Headings(section));
}

void PivotReportModel::SetRowCount(int rows) {
    // Inside the reset the cached row is dropped, so no row from before the build is served; the
    // grid refits row heights on modelReset.
    beginResetModel();
    rows_ = rows;
    cachedIndex_ = -1;
    cachedRow_.reset();
    endResetModel();
}

// ---- Window

PivotReportView::PivotReportView(PivotReport& report, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      report_(report),
      model_(new PivotReportModel(report, this)),
      grid_(new ReportGridView(this)),
      pbProgress_(new QProgressBar(this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)),
      rowCountLabel_(new QLabel(QStringLiteral("Row Count"), this)),
      showFootnotesButton_(new QPushButton(QStringLiteral("&Footnotes"), this)),
      saveButton_(new QPushButton(QStringLiteral("&Save"), this)),
      closeButton_(new QPushButton(QStringLiteral("&Close"), this)) {
    setObjectName(QStringLiteral("frmPivotReportView"));
    setWindowTitle(QStringLiteral("Pivot Report Viewer"));
    setFont(ReportFont(9));
    resize(827, 649);
    setMinimumSize(700, 400);

    grid_->setObjectName(QStringLiteral("grdView"));
    grid_->setFont(ReportFont(8));
    grid_->setModel(model_);
    pbProgress_->setObjectName(QStringLiteral("pbProgress"));
    pbProgress_->setTextVisible(false);
    pbProgress_->setRange(0, 100);
    pbProgress_->setFixedSize(220, 14);
    // Progress, Cancel, the row count and Footnotes stay hidden until a build or save needs them;
    // UpdateActions and SetBusy show them.
    pbProgress_->hide();
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));
    cancelButton_->setToolTip(QStringLiteral("Stop building or saving the report"));
    cancelButton_->hide();
    rowCountLabel_->setObjectName(QStringLiteral("lblRowCount"));
    rowCountLabel_->hide();
    showFootnotesButton_->setObjectName(QStringLiteral("btnShowFootnotes"));
    showFootnotesButton_->setToolTip(QStringLiteral("Show the footnotes of the report definition"));
    showFootnotesButton_->hide();
    saveButton_->setObjectName(QStringLiteral("btnSave"));
    saveButton_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    saveButton_->setToolTip(QStringLiteral("Save the report as a workbook or comma-separated text"));
    // Without auto-default, pressing Enter in the dialog does not press Save or Close.
    saveButton_->setAutoDefault(false);
    closeButton_->setObjectName(QStringLiteral("btnClose"));
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    closeButton_->setAutoDefault(false);
    cancelButton_->setAutoDefault(false);
    showFootnotesButton_->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 0, 0);
    bottom->setSpacing(8);
    bottom->addWidget(pbProgress_);
    bottom->addWidget(cancelButton_);
    bottom->addWidget(rowCountLabel_);
    bottom->addStretch(1);
    bottom->addWidget(showFootnotesButton_);
    bottom->addWidget(saveButton_);
    bottom->addWidget(closeButton_);
    bottom->addSpacing(2);
    bottom->addWidget(new QSizeGrip(this), 0, Qt::AlignRight | Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelReport(); });
    connect(showFootnotesButton_, &QPushButton::clicked, this, [this] { showFootnotes(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveToFile(); });
    // Close goes through reject, which during a build or save only asks for cancellation.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    // With no rows yet, this hides Footnotes and disables Save.
    UpdateActions();
}

PivotReportView::~PivotReportView() {
    // The progress lambda captures this and the report outlives the window, so it is cleared
    // before the window goes.
    report_.SetProgressFunction(nullptr);
    grid_->setModel(nullptr);
}

// Example: "/out/sales.v2.xlsx" gives "/out/sales.v2_FN.txt", since completeBaseName drops only
// the last suffix.
QString PivotReportView::FootnoteFileName(const QString& reportFile) {
    QFileInfo info(reportFile);
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral("_FN.txt"));
}

void PivotReportView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later show events, e.g. after a minimise, must not reset the grid or start another build.
    if (shown_) return;
    shown_ = true;
    FormShow();
    // The report is built once the window is on screen, so its progress can be seen.
    QTimer::singleShot(0, this, &PivotReportView::activateOnce);
}

void PivotReportView::FormShow() {
    setWindowTitle(QStringLiteral("Pivot Report Viewer - ") + ToQ(report_.DocumentName()));
    // Emptying the model first leaves only headings while the report builds; widths come from the
    // heading texts.
    model_->SetRowCount(0);
    for (int k = 0; k < report_.HeadingCount(); ++k)
        grid_->setColumnWidth(k,
                              static_cast<int>(PivotReportGridSource::WidthForHeading(report_.Headings(k))));
    rowCountLabel_->hide();
}

void PivotReportView::activateOnce() {
    if (built_) return;
    // built_ is set before the build so the build runs only once.
    built_ = true;
    cancelRequested_ = false;
    pbProgress_->setValue(0);
    SetBusy(true);
    // Cleared right after Build, so the report never calls into the window outside this build.
    report_.SetProgressFunction([this](int percent) { return Progress(percent); });
    QString error;
    try {
        // An error is kept and shown only after the busy state is undone, so the message does not
        // appear over disabled buttons.
        report_.Build();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    report_.SetProgressFunction(nullptr);
    SetBusy(false);
    // The model takes whatever row count the report has after the build, also after a cancel or an
    // error.
    model_->SetRowCount(report_.RowCount());
    // Counts are grouped by the user's locale, as the main window's row count is.
    const QLocale locale;
    rowCountLabel_->setText(QStringLiteral("%1 Rows (Unassigned: %2; Collisions: %3)")
                                .arg(locale.toString(report_.RowCount()),
                                     locale.toString(report_.UnassignedCount()),
                                     locale.toString(report_.CollisionCount())));
    rowCountLabel_->show();
    UpdateActions();
    // The error dialog comes last, over the finished window.
    if (!error.isEmpty()) Dialogs().ShowError(this, error);
}

bool PivotReportView::Progress(int percent) {
    pbProgress_->setValue(percent);
    // Pump processes at most once every 30 ms and lets user input through, which is how a Cancel
    // click sets cancelRequested_ during the work.
    pump_.Pump();
    return !cancelRequested_;
}

void PivotReportView::SetBusy(bool busy) {
    busy_ = busy;
    // The bar's visibility is set before UpdateActions, which derives the Cancel button's
    // visibility from it.
    pbProgress_->setVisible(busy);
    if (busy) rowCountLabel_->hide();
    UpdateActions();
}

void PivotReportView::UpdateActions() {
    const bool rows = model_->rowCount() > 0;
    cancelButton_->setVisible(pbProgress_->isVisible());
    showFootnotesButton_->setVisible(rows);
    showFootnotesButton_->setEnabled(!busy_);
    // grid_ is disabled while saving, which keeps Save off even before busy_ is read.
    saveButton_->setEnabled(rows && grid_->isEnabled() && !busy_);
    closeButton_->setEnabled(!busy_);
}

void PivotReportView::reject() {
    // Escape and the Close button end here: while busy they only request cancellation and the
    // window stays open.
    if (busy_) {
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

void PivotReportView::closeEvent(QCloseEvent* event) {
    if (busy_) {
        cancelRequested_ = true;
        // Ignoring the event keeps the window open until the build or save has stopped.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void PivotReportView::showFootnotes() {
    if (busy_ || model_->rowCount() == 0) return;
    RowViewer viewer(this);
    viewer.setObjectName(QStringLiteral("frmFootNotes"));
    viewer.SetCaption(QStringLiteral("Foot Notes"));
    viewer.HideStayOnTop(true);
    viewer.AddLines(report_.GetFootnoteTable());
    // The viewer lives on this stack frame, so the local loop keeps the method from returning
    // until the viewer is hidden.
    viewer.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    new HideWatcher(&viewer, loop);
    viewer.ShowNear(this);
    // If ShowNear did not leave the viewer visible, no Hide would ever come and exec would never
    // return.
    if (viewer.isVisible()) loop.exec();
}

void PivotReportView::saveToFile() {
    if (busy_ || model_->rowCount() == 0 || !grid_->isEnabled()) return;
    // Disabling the grid before SetBusy lets UpdateActions see it, and it blocks a second save.
    grid_->setEnabled(false);
    cancelRequested_ = false;
    pbProgress_->setValue(0);
    SetBusy(true);
    QString written;
    QString error;
    try {
        // The source reads the grid as shown: visible columns in their screen order and widths.
        ReportGridSource source(*grid_);
        written = SaveReportGrid(
            this, source, ToQ(report_.DocumentName()), [this](int percent) { return Progress(percent); },
            100);
        // A cancelled text save keeps the rows written; the footnotes go with it all the same.
        if (!written.isEmpty()) report_.SaveFootnotes(ToStd(FootnoteFileName(written)));
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // The grid and buttons are restored whether the save succeeded, was cancelled or threw.
    grid_->setEnabled(true);
    SetBusy(false);
    // An empty written name means the file dialog was cancelled, so no message is shown.
    if (!error.isEmpty())
        Dialogs().ShowError(this, error);
    else if (!written.isEmpty())
        Dialogs().ShowMessage(this, QStringLiteral("Save Completed."));
}

void PivotReportView::mouseDoubleClickEvent(QMouseEvent* event) {
    QDialog::mouseDoubleClickEvent(event);
    ShowAbout();
}

void PivotReportView::ShowAbout() {
    // No About window while a build or save runs.
    if (busy_) return;
    AboutDialog about(this);
    // Listing the pool counts its texts as it walks them; the pool itself is not changed.
    about.SetPool(const_cast<StringPool*>(&report_.GetStringPool()));
    about.exec();
}

}  // namespace orrindale::gui
