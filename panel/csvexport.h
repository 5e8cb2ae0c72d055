#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class QIODevice;
class QWidget;

// Saving a table as a CSV file that a spreadsheet opens as it is: comma
// separated, a header row, CRLF line ends, times in ISO 8601.
class CsvExport
{
    Q_DECLARE_TR_FUNCTIONS(CsvExport)

public:
    using Writer = std::function<void(QIODevice &)>;

    // Asks for the file with the standard dialog, suggesting suggestedName in
    // the folder used last, and saves it; a failure is shown with the file and
    // the reason. Returns the path saved, empty when cancelled or failed.
    static QString saveWithDialog(QWidget *parent, const QString &suggestedName, const Writer &write);
    // Writes the whole file or leaves what was there; false with the reason.
    static bool save(const QString &path, const Writer &write, QString *error);

    // Local time with milliseconds and its offset from UTC.
    static QString isoTime(qint64 wallMs);
    // A name made of the board's caption and the time, safe on every file system.
    static QString fileName(const QString &what, const QString &boardCaption);
};
