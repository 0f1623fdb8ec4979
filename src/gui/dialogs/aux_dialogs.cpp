/*
 * Builds four small read-only dialogs for the main window. HeadersDialog fills a two-column table
 * from "name=value" lines. SetHeaders clears the table first and AddFooters appends, so footers
 * must be added after the headers. DigitalAssetsDialog shows one row per DigitalFileInfo with a
 * capped column width, and ErrorsDialog joins error lines into a text box. AboutDialog opens at a
 * fixed short size and filters its own icon label's events; a click there fills and reveals the
 * diagnostics and switches to the tall size, reading the pool, cache statistics and load time set
 * beforehand.
 */
#include "gui/dialogs/aux_dialogs.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QSysInfo>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/aces/digital_asset.h"
#include "core/aces/string_pool.h"
#include "core/util/system_util.h"
#include "gui/common/icons.h"
#include "gui/common/qt_text.h"

namespace orrindale::gui {

// ---- Headers

HeadersDialog::HeadersDialog(QWidget* parent) : QDialog(parent), table_(new QTableWidget(0, 2, this)) {
    setObjectName(QStringLiteral("frmHeaders"));
    setWindowTitle(QStringLiteral("Headers"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(423, 379);
    setMinimumSize(300, 200);
    setSizeGripEnabled(true);

    table_->setObjectName(QStringLiteral("lstView"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Element"), QStringLiteral("Value")});
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 150);
    table_->setColumnWidth(1, 203);
    table_->verticalHeader()->hide();
    // The row height follows the font: line height plus 6 pixels, so 16-pixel lines give 22-pixel
    // rows.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setAlternatingRowColors(true);
    table_->setShowGrid(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
}

void HeadersDialog::AddLine(const std::string& line) {
    // Only the first "=" splits the line: "Title=a=b" gives element "Title" and value "a=b", and a
    // line without "=" becomes an element with an empty value.
    std::size_t eq = line.find('=');
    std::string name = eq == std::string::npos ? line : line.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    int row = table_->rowCount();
    table_->insertRow(row);
    table_->setItem(row, 0, new QTableWidgetItem(ToQ(name)));
    table_->setItem(row, 1, new QTableWidgetItem(ToQ(value)));
}

void HeadersDialog::SetHeaders(const std::vector<std::string>& lines) {
    // Setting zero rows drops earlier headers and footers alike, which is why SetHeaders has to
    // run before AddFooters.
    table_->setRowCount(0);
    for (const std::string& line : lines) AddLine(line);
}

void HeadersDialog::AddFooters(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) AddLine(line);
}

void HeadersDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Clearing the current item after the base handler makes the dialog open with no row current.
    table_->setCurrentItem(nullptr);
}

// ---- Digital assets

DigitalAssetsDialog::DigitalAssetsDialog(QWidget* parent)
    : QDialog(parent), assetsList_(new QTableWidget(0, DigitalFileInfo::FieldCount, this)) {
    setObjectName(QStringLiteral("frmDigitalAssets"));
    setWindowTitle(QStringLiteral("Digital Assets"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(760, 380);
    setMinimumSize(300, 200);
    setSizeGripEnabled(true);

    assetsList_->setObjectName(QStringLiteral("lstAssets"));
    QStringList headings;
    // The table was created with FieldCount columns; the headings fill their labels in order.
    for (std::string_view heading : kDigitalFileInfoHeadings) headings << ToQ(std::string(heading));
    assetsList_->setHorizontalHeaderLabels(headings);
    assetsList_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    assetsList_->verticalHeader()->hide();
    assetsList_->verticalHeader()->setDefaultSectionSize(assetsList_->fontMetrics().height() + 6);
    assetsList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    assetsList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    assetsList_->setAlternatingRowColors(true);
    assetsList_->setWordWrap(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(assetsList_);
    layout->addWidget(buttons);
}

void DigitalAssetsDialog::SetAssets(const std::vector<DigitalFileInfo>& assets) {
    // The row count is set once up front and every cell is then replaced, so a second call with a
    // shorter list drops the extra rows.
    assetsList_->setRowCount(static_cast<int>(assets.size()));
    for (int row = 0; row < assetsList_->rowCount(); ++row) {
        const DigitalFileInfo& asset = assets[static_cast<std::size_t>(row)];
        for (int col = 0; col < DigitalFileInfo::FieldCount; ++col) {
            auto* item = new QTableWidgetItem(ToQ(asset.Fields[static_cast<std::size_t>(col)]));
            // The tooltip carries the full text, because word wrap is off and wide columns are cut
            // below.
            item->setToolTip(item->text());
            assetsList_->setItem(row, col, item);
        }
    }
    // Columns first fit their contents and are then capped. Example: a 520-pixel path column
    // becomes 300 pixels, while a 90-pixel column keeps its width.
    assetsList_->resizeColumnsToContents();
    // A long path or address must not push every other column out of sight.
    for (int col = 0; col < DigitalFileInfo::FieldCount; ++col)
        if (assetsList_->columnWidth(col) > 300) assetsList_->setColumnWidth(col, 300);
}

// ---- Errors

ErrorsDialog::ErrorsDialog(QWidget* parent) : QDialog(parent), errorsList_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmErrors"));
    setWindowTitle(QStringLiteral("XML Errors"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(354, 355);
    setMinimumSize(200, 200);
    setSizeGripEnabled(true);

    errorsList_->setObjectName(QStringLiteral("lstErrors"));
    errorsList_->setReadOnly(true);
    errorsList_->setMinimumSize(100, 100);
    errorsList_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(errorsList_);
    layout->addWidget(buttons);
}

void ErrorsDialog::SetErrors(const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& line : lines) text << ToQ(line);
    // The lines are joined with newlines into one setPlainText call, which replaces any earlier
    // errors; an empty vector leaves the box empty.
    errorsList_->setPlainText(text.join(QLatin1Char('\n')));
}

QString ErrorsDialog::Text() const {
    return errorsList_->toPlainText();
}

// ---- About

QString OsInfoText() {
    // The bitness comes from the CPU architecture name: any name containing "64", such as "x86_64"
    // or "arm64", counts as 64-bit, and any other name counts as 32-bit.
    QString bits = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"))
                       ? QStringLiteral("64 Bit OS ")
                       : QStringLiteral("32 Bit OS ");
    const MemoryStatus memory = GetMemoryStatus();
    // Shifting right by 20 divides bytes by 1,048,576, so 8,589,934,592 bytes gives 8192 MB. A
    // negative memory value becomes -1 here, and std::max below shows it as 0.
    const qint64 totalMb = memory.total < 0 ? -1 : memory.total >> 20;
    const qint64 freeMb = memory.available < 0 ? -1 : memory.available >> 20;
    return bits + QStringLiteral("(Total: %1 MB) (Free: %2 MB)")
                      .arg(std::max<qint64>(totalMb, 0))
                      .arg(std::max<qint64>(freeMb, 0));
}

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent),
      imgIcon_(new QLabel(this)),
      versionLabel_(new QLabel(this)),
      osInfoLabel_(new QLabel(this)),
      databasesLabel_(new QLabel(this)),
      cacheStatsLabel_(new QLabel(this)),
      stringPoolList_(new QListView(this)),
      poolLines_(new QStringListModel(this)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Orrindale"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    imgIcon_->setObjectName(QStringLiteral("imgIcon"));
    imgIcon_->setPixmap(AppIcon().pixmap(64, 64));
    imgIcon_->setCursor(Qt::PointingHandCursor);
    imgIcon_->setToolTip(tr("Click for diagnostics"));
    // The dialog watches its own icon label, so a click reaches eventFilter without a separate
    // clickable widget.
    imgIcon_->installEventFilter(this);

    auto* name = new QLabel(QStringLiteral("Orrindale"), this);
    name->setObjectName(QStringLiteral("lblProduct"));
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(27);
    nameFont.setBold(true);
    name->setFont(nameFont);

    versionLabel_->setObjectName(QStringLiteral("lblVersion"));
    versionLabel_->setText(ToQ(GetVersionText()));
    auto* rights =
        new QLabel(QStringLiteral("Copyright \u00A9 Kestrin Group LLC. All rights reserved."), this);
    rights->setObjectName(QStringLiteral("lblCopyright"));
    rights->setWordWrap(true);
    osInfoLabel_->setObjectName(QStringLiteral("lblOSInfo"));
    osInfoLabel_->setWordWrap(true);
    databasesLabel_->setObjectName(QStringLiteral("lblDatabases"));
    // The databases line stays hidden until SetDatabases gives it text.
    databasesLabel_->hide();
    cacheStatsLabel_->setObjectName(QStringLiteral("lblCacheStats"));
    cacheStatsLabel_->setWordWrap(true);
    cacheStatsLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The cache statistics and the pool list stay hidden until ShowDiagnostics runs, so they take
    // no room at the short height.
    cacheStatsLabel_->hide();

    stringPoolList_->setObjectName(QStringLiteral("lstStringPool"));
    stringPoolList_->setModel(poolLines_);
    stringPoolList_->setUniformItemSizes(true);
    stringPoolList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stringPoolList_->hide();

    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(imgIcon_, 0, Qt::AlignTop);
    top->addSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(name);
    titles->addWidget(versionLabel_);
    titles->addSpacing(6);
    titles->addWidget(rights);
    top->addLayout(titles, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addWidget(osInfoLabel_);
    layout->addWidget(databasesLabel_);
    layout->addStretch(1);
    layout->addLayout(bottom);
    layout->addWidget(cacheStatsLabel_);
    // The stretch factor of 100 lets the list take nearly all the added height once the dialog
    // grows to kTallHeight.
    layout->addWidget(stringPoolList_, 100);

    osInfoLabel_->setText(OsInfoText());
    // A fixed size keeps the user from resizing the dialog; only ShowDiagnostics changes it.
    setFixedSize(kWidth, kShortHeight);
}

void AboutDialog::SetDatabases(const QString& text) {
    databasesLabel_->setText(text);
    // An empty text hides the label so that it leaves no gap in the layout.
    databasesLabel_->setVisible(!text.isEmpty());
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgIcon_ && event->type() == QEvent::MouseButtonRelease) {
        ShowDiagnostics();
        // Returning true consumes the release, so the label does nothing further with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::ShowDiagnostics() {
    // Values are read at click time: a setter called later shows its value only at the next click.
    cacheStatsLabel_->setText(ToQ(cacheStats_));
    cacheStatsLabel_->show();
    QStringList lines;
    if (pool_) {
        std::vector<std::string> listing;
        pool_->AssignTo(listing);
        // One slot is reserved beyond the listing for the load time line.
        lines.reserve(static_cast<qsizetype>(listing.size()) + 1);
        for (const std::string& line : listing) lines << ToQ(line);
    }
    // Example: a load time of 1.234 seconds appears as "LoadTime: 1.23". This line comes last and
    // also appears when no pool is set.
    lines << QString::asprintf("LoadTime: %.2f", loadTime_);
    poolLines_->setStringList(lines);
    stringPoolList_->show();
    // Each click refills the list and sets the tall size again.
    setFixedSize(kWidth, kTallHeight);
}

QStringList AboutDialog::PoolLines() const {
    return poolLines_->stringList();
}

}  // namespace orrindale::gui
