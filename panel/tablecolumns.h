#pragma once

#include <QString>

class QTableView;

// Column widths of the record windows' tables, from a sample of the widest
// text a column shows, so that they follow the font and the language.
namespace TableColumns {

// As wide as a time the windows show: date, time and milliseconds.
inline const QString timeSample = QStringLiteral("8888-88-88 88:88:88.888");

// Exactly the sample's width.
void setWidth(QTableView *view, int column, const QString &sample);
// The sample's width, or the caption's where that is wider.
void fit(QTableView *view, int column, const QString &sample);

} // namespace TableColumns
