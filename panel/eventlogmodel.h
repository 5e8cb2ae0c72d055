#pragma once

#include "eventrecord.h"

#include <QAbstractTableModel>

#include <memory>

// A table over a board's event record. It takes in new rows, and lets go of
// rows the record dropped, only when told to (catchUp), so that a busy board
// costs the view one update per call rather than one per event. Paused, it
// shows a copy of the record as it was, while recording goes on.
class EventLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Time, SinceOpen, Frame, Group, Event, Line, Old, New, Details, ColumnCount };
    // The row's line as an int, -1 for rows without one.
    static constexpr int LineRole = Qt::UserRole;

    explicit EventLogModel(const EventRecord &record, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Follows the record: drops what it dropped, adds what is new.
    void catchUp();
    void setPaused(bool paused);
    bool isPaused() const { return frozen != nullptr; }
    // Texts in the current language.
    void retranslate();

    // The row as recorded; nothing when the record no longer keeps it.
    std::optional<LogRow> logRow(int row) const;

    static QString eventName(const LogRow &row);
    static QString details(const LogRow &row);

private:
    const EventRecord &shown() const { return frozen ? *frozen : live; }

    const EventRecord &live;
    std::unique_ptr<EventRecord> frozen;
    // The record's rows that the model holds, by their numbers.
    quint64 first = 0;
    quint64 end = 0;
};
