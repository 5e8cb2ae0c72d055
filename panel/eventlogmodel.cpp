/*
 * Shows a board's EventRecord as a table whose rows are the record's row numbers from first up to
 * end, so table row 0 is number first. data reads each cell from the record on demand and copies
 * no rows. catchUp moves first and end to match the record and announces removals and insertions.
 * setPaused swaps a frozen copy in or out with a full reset. Texts go through tr, so retranslate
 * only has to announce that headers and cells changed.
 */
#include "eventlogmodel.h"

#include "boarderrortext.h"

#include <QDateTime>

namespace {

// A negative level means the row has none, and it shows as an empty cell.
QString levelText(int level) { return level < 0 ? QString() : QString::number(level); }

QString numberOrNothing(int value) { return value < 0 ? QString() : QString::number(value); }

} // namespace

// The model keeps a reference to the record, so the record must outlive it. The model starts with
// every row the record holds now.
EventLogModel::EventLogModel(const EventRecord &record, QObject *parent)
    : QAbstractTableModel(parent), live(record), first(record.firstRow()), end(record.endRow())
{
}

int EventLogModel::rowCount(const QModelIndex &parent) const
{
    // With first 100 and end 150 the table has 50 rows.
    return parent.isValid() ? 0 : static_cast<int>(end - first);
}

int EventLogModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

std::optional<LogRow> EventLogModel::logRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    // Table row r is record row first + r. When the record no longer keeps that row, the lookup
    // gives nothing.
    return shown().row(first + static_cast<quint64>(row));
}

QVariant EventLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Event and Details keep the default alignment, while times and numbers are right-aligned.
    if (role == Qt::TextAlignmentRole)
        return index.column() == Event || index.column() == Details ? QVariant()
                                                                    : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != LineRole)
        return {};
    // A row the record dropped since the last catch-up shows empty until then.
    const std::optional<LogRow> row = logRow(index.row());
    if (!row)
        return {};
    if (role == LineRole)
        return row->line;
    switch (index.column()) {
    case Time: return QDateTime::fromMSecsSinceEpoch(row->wallMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case SinceOpen: return QString::number(static_cast<double>(row->sinceOpenUs) / 1e6, 'f', 6);
    case Frame: return numberOrNothing(row->frame);
    case Group: return numberOrNothing(row->group);
    case Event: return eventName(*row);
    case Line: return numberOrNothing(row->line);
    case Old: return levelText(row->oldLevel);
    // Connection rows keep their state in newLevel but show it in Details as Connected or
    // Disconnected, so New stays empty for them.
    case New: return row->kind == LogKind::Connection ? QString() : levelText(row->newLevel);
    case Details: return details(*row);
    default: return {};
    }
}

QVariant EventLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Time: return tr("Time");
    case SinceOpen: return tr("Since open (s)");
    case Frame: return tr("Frame");
    case Group: return tr("Group");
    case Event: return tr("Event");
    case Line: return tr("Line");
    case Old: return tr("Old");
    case New: return tr("New");
    case Details: return tr("Details");
    default: return {};
    }
}

QString EventLogModel::eventName(const LogRow &row)
{
    switch (row.kind) {
    case LogKind::Input: return tr("Input");
    case LogKind::Output: return tr("Output");
    case LogKind::Gap: return tr("Gap");
    case LogKind::Connection: return tr("Connection");
    // Writes fall through and are named by their source. Click, and any value outside the
    // enumeration, give the click text.
    case LogKind::Write: break;
    }
    switch (row.source) {
    case WriteSource::LoopTest: return tr("Write (loop test)");
    case WriteSource::DelayedOutput: return tr("Write (delayed output)");
    case WriteSource::Click: break;
    }
    return tr("Write (click)");
}

QString EventLogModel::details(const LogRow &row)
{
    switch (row.kind) {
    case LogKind::Gap: return tr("%1 events missed").arg(row.missed);
    // A nonzero newLevel means connected.
    case LogKind::Connection: return row.newLevel ? tr("Connected") : tr("Disconnected");
    case LogKind::Write: return row.result == 0 ? tr("OK") : boardErrorText(row.result);
    default: return {};
    }
}

void EventLogModel::catchUp()
{
    const EventRecord &record = shown();
    // Rows the record no longer keeps leave from the top, new ones join at the bottom.
    const quint64 kept = std::min(std::max(record.firstRow(), first), end);
    if (kept > first) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(kept - first) - 1);
        first = kept;
        endRemoveRows();
    }
    // If the record dropped past end (firstRow 200 while end is 150), every row was removed above.
    // Restarting at 200 keeps the model from announcing rows 150 to 199, which no longer exist.
    if (first == end && record.firstRow() > first) {
        first = end = record.firstRow(); // all gone: start again at the oldest kept row
    }
    if (record.endRow() > end) {
        beginInsertRows(QModelIndex(), rowCount(), rowCount() + static_cast<int>(record.endRow() - end) - 1);
        end = record.endRow();
        endInsertRows();
    }
}

void EventLogModel::setPaused(bool paused)
{
    if (paused == isPaused())
        return;
    beginResetModel();
    // The copy is taken at the moment of pausing. Unpausing discards it and shows the live record,
    // whose rows may differ entirely, hence the reset.
    frozen = paused ? std::make_unique<EventRecord>(live) : nullptr;
    first = shown().firstRow();
    end = shown().endRow();
    endResetModel();
}

void EventLogModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Only DisplayRole changes with the language, since alignment and LineRole do not depend on
    // it.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole});
}
