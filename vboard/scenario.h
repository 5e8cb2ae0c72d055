// A timed scenario: the commands of a --script file, each run at its time
// after the start, the whole started over when it says "repeat".
#pragma once

#include "command.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>

struct Scenario {
    struct Step {
        qint64 atMs;
        Command command;
    };
    QVector<Step> steps;    // in the order of their times
    qint64 repeatAtMs = -1; // -1: runs once
};

// Reads a scenario from the file; returns what is wrong ("FILE:LINE: ..."),
// if anything.
QString readScenario(const QString &path, Scenario *scenario);
// The same from text, lines numbered from 1, for messages naming source.
QString parseScenario(const QString &text, const QString &source, Scenario *scenario);

class ScenarioRunner : public QObject
{
    Q_OBJECT

public:
    explicit ScenarioRunner(const Scenario &scenario, QObject *parent = nullptr);

    void start();

signals:
    void command(const Command &command);

private:
    void runDue();

    Scenario scenario_;
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 passStartMs_ = 0;
    int next_ = 0;
};
