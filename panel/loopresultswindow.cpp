/*
 * Shows one board's loop test results in a window of its own: the kept steps in a table through
 * LoopStepsModel, and the run's figures in labels, refreshed every 250 ms while visible. refresh
 * lets the model catch up first, keeps the view at its end if it was there, then rewrites the
 * figures. Saving writes the kept steps through LoopStepsCsv, to a given path or through a dialog.
 * A language change retranslates the form, the model's captions and the column widths.
 */
#include "loopresultswindow.h"

#include "csvexport.h"
#include "loopresults.h"
#include "loopstepscsv.h"
#include "loopstepsmodel.h"
#include "tablecolumns.h"
#include "ui_loopresultswindow.h"

#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace {

constexpr int refreshMs = 250;

} // namespace

// Qt::Window makes it a top-level window that is still the panel's child and goes with it; results
// is held by reference and read on every refresh, so it must outlive the window.
LoopResultsWindow::LoopResultsWindow(const LoopResults &results, const QString &boardCaption, QWidget *panel)
    : QWidget(panel, Qt::Window), ui(new Ui::LoopResultsWindow), results(results), boardCaption(boardCaption),
      stepsModel(new LoopStepsModel(results, this))
{
    ui->setupUi(this);
    ui->tableView->setModel(stepsModel);
    ui->tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->tableView->verticalHeader()->setDefaultSectionSize(ui->tableView->fontMetrics().height() + 6);
    connect(ui->pushButtonSave, &QPushButton::clicked, this, &LoopResultsWindow::askAndSave);
    // The timer runs while the window is hidden but refreshes nothing then; a shown window catches
    // up on the next tick.
    connect(&refreshTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
    });
    refreshTimer.start(refreshMs);
    retranslate();
}

LoopResultsWindow::~LoopResultsWindow() { delete ui; }

void LoopResultsWindow::refresh()
{
    // The table follows new steps while it is scrolled to its end.
    QScrollBar *scroll = ui->tableView->verticalScrollBar();
    // Read before catchUp: appended rows raise the maximum, so a check afterwards would never find
    // the view at its end.
    const bool atEnd = scroll->value() == scroll->maximum();
    stepsModel->catchUp();
    if (atEnd)
        ui->tableView->scrollToBottom();
    showFigures();
}

void LoopResultsWindow::showFigures()
{
    const QLocale locale;
    // 1234 us shows as "1.234 ms".
    const auto ms = [](qint64 us) { return tr("%1 ms").arg(LoopStepsModel::milliseconds(us)); };
    const bool any = results.count() > 0;
    if (!results.hasRun())
        ui->labelState->setText(tr("No run yet on this board."));
    else
        ui->labelState->setText(results.isRunning() ? tr("Running") : tr("Stopped"));
    ui->labelStarted->setText(results.hasRun() ? QDateTime::fromMSecsSinceEpoch(results.startedWallMs())
                                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                               : QString());
    ui->labelCount->setText(locale.toString(results.count()));
    ui->labelFailures->setText(locale.toString(results.failures()));
    // The average comes in whole milliseconds over the run's time, unlike the three-decimal step
    // durations beside it.
    ui->labelAverage->setText(any ? tr("%1 ms").arg(results.averageMs()) : QString());
    ui->labelMinimum->setText(any ? ms(results.minimumUs()) : QString());
    ui->labelP99->setText(any ? ms(results.p99Us()) : QString());
    ui->labelMaximum->setText(any ? ms(results.maximumUs()) : QString());
}

bool LoopResultsWindow::saveCsv(const QString &path, QString *error) const
{
    return CsvExport::save(
        path, [this](QIODevice &file) { writeCsv(file); }, error);
}

void LoopResultsWindow::writeCsv(QIODevice &file) const
{
    file.write(LoopStepsCsv::header());
    // Steps are written numbered from 1, as the table's Step column shows them.
    for (quint64 number = results.firstStep(); number < results.endStep(); ++number) {
        if (const std::optional<LoopStep> step = results.step(number))
            file.write(LoopStepsCsv::line(number + 1, *step));
    }
}

void LoopResultsWindow::askAndSave()
{
    CsvExport::saveWithDialog(this, CsvExport::fileName(QStringLiteral("zirvo-loop-test"), boardCaption),
                              [this](QIODevice &file) { writeCsv(file); });
}

void LoopResultsWindow::retranslate()
{
    ui->retranslateUi(this);
    setWindowTitle(tr("Loop test results: %1").arg(boardCaption));
    // The limit is shown in the current locale's digit grouping, so it is rebuilt here on each
    // language change.
    ui->labelKept->setText(tr("The last %1 steps of a run are kept; the figures cover every step.")
                               .arg(QLocale().toString(results.stepLimit())));
    stepsModel->retranslate();
    resizeColumns();
    showFigures();
}

// Narrow columns take the width of their caption, so every column, the
// step's duration last, shows at the window's size in either language.
void LoopResultsWindow::resizeColumns()
{
    QTableView *view = ui->tableView;
    TableColumns::fit(view, LoopStepsModel::Time, TableColumns::timeSample);
    TableColumns::fit(view, LoopStepsModel::Step, QStringLiteral("888888"));
    TableColumns::fit(view, LoopStepsModel::Line, QStringLiteral("888"));
    for (int column : {LoopStepsModel::Level, LoopStepsModel::Result, LoopStepsModel::Duration})
        TableColumns::fit(view, column, QStringLiteral("8888"));
}

void LoopResultsWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
