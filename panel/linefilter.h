#pragma once

#include <QSortFilterProxyModel>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Lines as an operator types them: numbers and ranges, "3, 7-9"; empty for all.
class LineSelection
{
public:
    // Nothing when the text is not such a list.
    static std::optional<LineSelection> parse(const QString &text);

    bool isAll() const { return ranges.empty(); }
    bool contains(int line) const;

private:
    std::vector<std::pair<int, int>> ranges; // inclusive
};

// Rows of the selected lines; rows without a line (gaps, the connection) stay,
// since they concern every line.
class LineFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    LineFilterModel(int lineRole, QObject *parent = nullptr);

    void setLines(const LineSelection &lines);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    const int lineRole;
    LineSelection selection;
};
