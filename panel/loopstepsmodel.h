#pragma once

#include "loopresults.h"

#include <QAbstractTableModel>

// A table over the steps a loop output test keeps. Like the event log it takes
// in new steps, and lets go of dropped ones, only when told to (catchUp).
class LoopStepsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Step, Time, Line, Level, Result, Duration, ColumnCount };

    explicit LoopStepsModel(const LoopResults &results, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Follows the results: a new run starts the table again.
    void catchUp();
    void retranslate();

    // Milliseconds with three decimals, as the window shows durations.
    static QString milliseconds(qint64 us);

private:
    const LoopResults &results;
    quint64 run = 0;
    quint64 first = 0;
    quint64 end = 0;
};
