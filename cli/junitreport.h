// The self-test's verdicts as a JUnit XML report, the form CI systems read.
#pragma once

#include "selftest.h"

#include <QSaveFile>
#include <QString>

class JUnitReport
{
public:
    // Opens the file at once, so that a path that cannot be written fails
    // before the board is touched; throws a system failure.
    explicit JUnitReport(const QString &path);

    // One test case per line, named "line N", in a suite named after the board;
    // throws a system failure when the file cannot be written.
    void write(const QString &suite, const SelfTestOutcome &outcome, int settleMs);

private:
    QSaveFile file_;
};
