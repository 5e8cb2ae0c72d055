#pragma once

#include <QTimer>
#include <QWidget>

class EventLogModel;
class EventRecord;
class QIODevice;
class LineFilterModel;
namespace Ui {
class EventLogWindow;
}

// The event log of one board in a window of its own: the record's rows as they
// come, with pause, clear, a filter by line and saving as CSV. The window
// belongs to the board's panel and goes with it.
class EventLogWindow : public QWidget
{
    Q_OBJECT

public:
    EventLogWindow(EventRecord &record, const QString &boardCaption, QWidget *panel);
    ~EventLogWindow() override;

    // Writes the rows the window shows, filtered, to path; false with the reason.
    bool saveCsv(const QString &path, QString *error) const;
    EventLogModel *model() const { return logModel; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void resizeColumns();
    void catchUp();
    void setPaused(bool paused);
    void clearRecord();
    void filterLines(const QString &text);
    void showCounts();
    void askAndSave();
    void writeCsv(QIODevice &file) const;

    Ui::EventLogWindow *ui;
    EventRecord &record;
    const QString boardCaption;
    EventLogModel *logModel;
    LineFilterModel *filter;
    QTimer refresh;
    bool linesValid = true;
};
