/*
 * Turns an operator's typed list of lines into inclusive ranges and hides the rows of a source
 * model whose line, read from a given role, lies outside every range. parse builds a
 * LineSelection, setLines hands it to LineFilterModel and re-runs the filter, and filterAcceptsRow
 * asks contains for each row. An empty selection accepts every row without reading it.
 */
#include "linefilter.h"

#include <QRegularExpression>

std::optional<LineSelection> LineSelection::parse(const QString &text)
{
    // One number or "from-to" with optional spaces, at most five digits each, so toInt cannot
    // overflow; " 7 - 9" captures 7 and 9.
    static const QRegularExpression range(QStringLiteral("^\\s*([0-9]{1,5})\\s*(?:-\\s*([0-9]{1,5})\\s*)?$"));
    LineSelection selection;
    // Blank text is an empty selection, meaning every line, not a refusal.
    if (text.trimmed().isEmpty())
        return selection;
    // A Chinese input method types the full-width comma.
    static const QRegularExpression separator(QStringLiteral("[,\uff0c]"));
    // An empty part, as in "3," or "3,,4", does not match, so the whole text is refused.
    for (const QString &part : text.split(separator)) {
        const QRegularExpressionMatch match = range.match(part);
        if (!match.hasMatch())
            return std::nullopt;
        const int from = match.captured(1).toInt();
        const int to = match.captured(2).isEmpty() ? from : match.captured(2).toInt();
        // A reversed range such as "9-7" refuses the whole text; no partly parsed selection is
        // returned.
        if (to < from)
            return std::nullopt;
        selection.ranges.emplace_back(from, to);
    }
    return selection;
}

bool LineSelection::contains(int line) const
{
    if (isAll())
        return true;
    for (const auto &[from, to] : ranges) {
        if (line >= from && line <= to)
            return true;
    }
    return false;
}

LineFilterModel::LineFilterModel(int lineRole, QObject *parent) : QSortFilterProxyModel(parent), lineRole(lineRole) {}

void LineFilterModel::setLines(const LineSelection &lines)
{
    selection = lines;
    invalidateFilter();
}

bool LineFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (selection.isAll())
        return true;
    bool known = false;
    const int line = sourceModel()->index(sourceRow, 0, sourceParent).data(lineRole).toInt(&known);
    // A row whose role holds no integer, or a negative one, passes whatever the selection.
    return !known || line < 0 || selection.contains(line);
}
