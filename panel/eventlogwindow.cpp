/*
 * Shows one board's EventRecord in a window of its own, layering an EventLogModel over the record,
 * a LineFilterModel over that and the table view over the filter. A 100 ms timer drives catchUp,
 * which pulls new rows into the model, keeps the view at the bottom while following and refreshes
 * the labels. Pause, clear and the line filter each end in showCounts, so the labels always match
 * the state. CSV export walks the filter's rows and maps each one back to its source row, so a
 * file holds just the rows the window shows.
 */
#include "eventlogwindow.h"

#include "csvexport.h"
#include "eventlogcsv.h"
#include "eventlogmodel.h"
#include "linefilter.h"
#include "tablecolumns.h"
#include "ui_eventlogwindow.h"

#include <QEvent>
#include <QHeaderView>

namespace {

// Often enough to look live, seldom enough that a busy board costs the view little.
constexpr int refreshMs = 100;

} // namespace

// The record is held by reference, so it must outlive this window.
EventLogWindow::EventLogWindow(EventRecord &record, const QString &boardCaption, QWidget *panel)
    : QWidget(panel, Qt::Window), ui(new Ui::EventLogWindow), record(record), boardCaption(boardCaption),
      logModel(new EventLogModel(record, this)), filter(new LineFilterModel(EventLogModel::LineRole, this))
{
    ui->setupUi(this);
    filter->setSourceModel(logModel);
    ui->tableView->setModel(filter);
    // Fixed row heights: a view of 100,000 rows must not measure each one.
    ui->tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A 14-pixel font gives 20-pixel rows, leaving a little space around the text.
    ui->tableView->verticalHeader()->setDefaultSectionSize(ui->tableView->fontMetrics().height() + 6);

    connect(ui->pushButtonPause, &QPushButton::toggled, this, &EventLogWindow::setPaused);
    connect(ui->pushButtonClear, &QPushButton::clicked, this, &EventLogWindow::clearRecord);
    connect(ui->pushButtonSave, &QPushButton::clicked, this, &EventLogWindow::askAndSave);
    connect(ui->lineEditLines, &QLineEdit::textChanged, this, &EventLogWindow::filterLines);
    // Ticking Follow scrolls at once instead of waiting for the next timer tick.
    connect(ui->checkBoxFollow, &QCheckBox::toggled, this, [this](bool follow) {
        if (follow)
            ui->tableView->scrollToBottom();
    });
    connect(&refresh, &QTimer::timeout, this, &EventLogWindow::catchUp);
    refresh.start(refreshMs);

    // Columns are sized after retranslate, because the Event column's width comes from a
    // translated sample.
    retranslate();
    resizeColumns();
}

EventLogWindow::~EventLogWindow() { delete ui; }

void EventLogWindow::resizeColumns()
{
    QTableView *view = ui->tableView;
    TableColumns::setWidth(view, EventLogModel::Time, TableColumns::timeSample);
    TableColumns::setWidth(view, EventLogModel::SinceOpen, QStringLiteral("88888.888888"));
    for (int column :
         {EventLogModel::Frame, EventLogModel::Group, EventLogModel::Line, EventLogModel::Old, EventLogModel::New})
        TableColumns::fit(view, column, QStringLiteral("88888"));
    TableColumns::setWidth(view, EventLogModel::Event, EventLogModel::tr("Write (delayed output)"));
}

void EventLogWindow::catchUp()
{
    // A hidden window does no work; rows build up in the record until it is shown again.
    if (!isVisible())
        return;
    logModel->catchUp();
    // While paused the view is left alone, so the reader's place is kept.
    if (ui->checkBoxFollow->isChecked() && !logModel->isPaused())
        ui->tableView->scrollToBottom();
    showCounts();
}

void EventLogWindow::setPaused(bool paused)
{
    logModel->setPaused(paused);
    ui->pushButtonPause->setText(paused ? tr("Resume") : tr("Pause"));
    // On resume, a following view jumps to the newest row.
    if (!paused && ui->checkBoxFollow->isChecked())
        ui->tableView->scrollToBottom();
    showCounts();
}

// Clears the board's record itself: the rows are gone for every view of it.
void EventLogWindow::clearRecord()
{
    record.clear();
    // Unchecking the button emits toggled, which runs setPaused(false), so clearing also resumes.
    if (ui->pushButtonPause->isChecked())
        ui->pushButtonPause->setChecked(false);
    // Called directly rather than through catchUp, so the model drops its rows even while the
    // window is hidden.
    logModel->catchUp();
    showCounts();
}

void EventLogWindow::filterLines(const QString &text)
{
    const std::optional<LineSelection> lines = LineSelection::parse(text);
    linesValid = lines.has_value();
    // Text that does not parse leaves the previous filter in place and only shows the problem
    // label.
    if (lines)
        filter->setLines(*lines);
    showCounts();
}

void EventLogWindow::showCounts()
{
    const QLocale locale;
    // The count is the filter's, after filtering, and is grouped by the locale, so 12345 may read
    // as 12,345.
    const QString shown = tr("%1 rows shown").arg(locale.toString(filter->rowCount()));
    ui->labelRows->setText(logModel->isPaused() ? tr("%1, paused").arg(shown) : shown);
    ui->labelLinesProblem->setText(linesValid ? QString() : tr("Lines are numbers or ranges, e.g. 3, 7-9."));
}

bool EventLogWindow::saveCsv(const QString &path, QString *error) const
{
    return CsvExport::save(
        path, [this](QIODevice &file) { writeCsv(file); }, error);
}

void EventLogWindow::writeCsv(QIODevice &file) const
{
    file.write(EventLogCsv::header());
    for (int row = 0; row < filter->rowCount(); ++row) {
        const int sourceRow = filter->mapToSource(filter->index(row, 0)).row();
        // A row the model no longer gives is left out of the file.
        if (const std::optional<LogRow> logRow = logModel->logRow(sourceRow))
            file.write(EventLogCsv::line(*logRow));
    }
}

void EventLogWindow::askAndSave()
{
    // What is saved is what the window shows once the file is chosen.
    CsvExport::saveWithDialog(this, CsvExport::fileName(QStringLiteral("zirvo-events"), boardCaption),
                              [this](QIODevice &file) {
                                  // catchUp does nothing while the window is hidden.
                                  catchUp();
                                  writeCsv(file);
                              });
}

void EventLogWindow::retranslate()
{
    // retranslateUi puts back the form's own texts, so the title and the pause text are set after
    // it.
    ui->retranslateUi(this);
    setWindowTitle(tr("Event log: %1").arg(boardCaption));
    ui->pushButtonPause->setText(logModel->isPaused() ? tr("Resume") : tr("Pause"));
    ui->labelBound->setText(
        tr("The record keeps the last %1 rows; older rows are dropped.").arg(QLocale().toString(record.rowLimit())));
    logModel->retranslate();
    showCounts();
}

void EventLogWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
