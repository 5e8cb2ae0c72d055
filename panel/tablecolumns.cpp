/*
 * Sizes table columns from the font's width of a sample text plus fixed padding: setWidth uses
 * exactly that, fit the larger of it and the header's size hint, so a caption is not cut.
 */
#include "tablecolumns.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace {

constexpr int padding = 16; // the cell's margins and a little air

int sampleWidth(const QTableView *view, const QString &sample)
{
    return view->fontMetrics().horizontalAdvance(sample) + padding;
}

} // namespace

void TableColumns::setWidth(QTableView *view, int column, const QString &sample)
{
    view->horizontalHeader()->resizeSection(column, sampleWidth(view, sample));
}

void TableColumns::fit(QTableView *view, int column, const QString &sample)
{
    QHeaderView *header = view->horizontalHeader();
    // A sample 40 pixels wide gives 56; a caption whose hint is 70 gets 70.
    header->resizeSection(column, std::max(sampleWidth(view, sample), header->sectionSizeHint(column)));
}
