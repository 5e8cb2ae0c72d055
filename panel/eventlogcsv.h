#pragma once

#include "eventrecord.h"

#include <QByteArray>

// The event log as CSV: the same columns in every language, so scripts read
// it as well as spreadsheets do. Empty fields where a row has no such value.
namespace EventLogCsv {

QByteArray header();
QByteArray line(const LogRow &row);

} // namespace EventLogCsv
