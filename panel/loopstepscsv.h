#pragma once

#include "loopresults.h"

#include <QByteArray>

// The loop test's steps as CSV, with the same columns in every language.
namespace LoopStepsCsv {

QByteArray header();
// number: the step's number from 1 at the start of the run.
QByteArray line(quint64 number, const LoopStep &step);

} // namespace LoopStepsCsv
