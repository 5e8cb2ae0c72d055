#pragma once

#include <QTimer>
#include <QWidget>

class LoopResults;
class LoopStepsModel;
class QIODevice;
namespace Ui {
class LoopResultsWindow;
}

// The results of a board's loop output test in a window of its own: the
// figures over every step of the last run and the steps kept, with saving as
// CSV. It follows a running test and belongs to the board's panel.
class LoopResultsWindow : public QWidget
{
    Q_OBJECT

public:
    LoopResultsWindow(const LoopResults &results, const QString &boardCaption, QWidget *panel);
    ~LoopResultsWindow() override;

    // Writes the steps kept of the last run to path; false with the reason.
    bool saveCsv(const QString &path, QString *error) const;
    // Shows the results as they are now.
    void refresh();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void resizeColumns();
    void showFigures();
    void askAndSave();
    void writeCsv(QIODevice &file) const;

    Ui::LoopResultsWindow *ui;
    const LoopResults &results;
    const QString boardCaption;
    LoopStepsModel *stepsModel;
    QTimer refreshTimer;
};
