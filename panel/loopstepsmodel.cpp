/*
 * Presents the steps a LoopResults keeps as a table whose rows are step numbers first to end - 1,
 * a window that moves only when catchUp runs. data turns a row back into a step number and asks
 * the results for it, so a step dropped since the last catchUp shows empty cells. catchUp resets
 * the table for a new run and otherwise removes rows at the top and appends at the bottom.
 */
#include "loopstepsmodel.h"

#include "boarderrortext.h"

#include <QDateTime>

LoopStepsModel::LoopStepsModel(const LoopResults &results, QObject *parent)
    : QAbstractTableModel(parent), results(results)
{
    // The table starts with whatever the results already hold.
    catchUp();
}

int LoopStepsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(end - first);
}

int LoopStepsModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString LoopStepsModel::milliseconds(qint64 us) { return QString::number(static_cast<double>(us) / 1000.0, 'f', 3); }

QVariant LoopStepsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == Result ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const quint64 number = first + static_cast<quint64>(index.row());
    const std::optional<LoopStep> step = results.step(number);
    if (!step)
        return {};
    switch (index.column()) {
    // Shown from 1, as the CSV numbers steps.
    case Step: return QString::number(number + 1);
    case Time: return QDateTime::fromMSecsSinceEpoch(step->wallMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case Line: return step->line;
    case Level: return step->level;
    case Result: return step->result == 0 ? tr("OK") : boardErrorText(step->result);
    case Duration: return milliseconds(step->durationUs);
    default: return {};
    }
}

QVariant LoopStepsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Step: return tr("Step");
    case Time: return tr("Time");
    case Line: return tr("Line");
    case Level: return tr("Level written");
    case Result: return tr("Result");
    case Duration: return tr("Duration (ms)");
    default: return {};
    }
}

void LoopStepsModel::catchUp()
{
    // An end that went back means the results were begun again, so it is also treated as a new
    // run.
    if (results.runNumber() != run || results.endStep() < end) {
        // Another run: its steps replace the table.
        beginResetModel();
        run = results.runNumber();
        first = results.firstStep();
        end = results.endStep();
        endResetModel();
        return;
    }
    // The new first row is the later of the results' first step and the table's, capped at end so
    // no more rows are removed than shown; with rows 10 to 19 and results keeping 15 to 24, rows
    // for 10 to 14 go and 20 to 24 are appended.
    const quint64 kept = std::min(std::max(results.firstStep(), first), end);
    if (kept > first) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(kept - first) - 1);
        first = kept;
        endRemoveRows();
    }
    // When every row went and the results now start beyond end, the table jumps ahead: rows 10 to
    // 19 shown and results keeping 30 to 39 leave first = end = 30, then 30 to 39 are inserted.
    if (first == end && results.firstStep() > first)
        first = end = results.firstStep();
    if (results.endStep() > end) {
        beginInsertRows(QModelIndex(), rowCount(), rowCount() + static_cast<int>(results.endStep() - end) - 1);
        end = results.endStep();
        endInsertRows();
    }
}

void LoopStepsModel::retranslate()
{
    // Only the captions and the Result column ("OK" or an error text) carry translated text; the
    // other columns are numbers and times.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, Result), index(rowCount() - 1, Result), {Qt::DisplayRole});
}
