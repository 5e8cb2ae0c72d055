/*
 * Saves tables as CSV files through a save dialog. saveWithDialog asks for a path, starting in the
 * folder lastFolder remembers, and hands the caller's Writer to save. save writes into a
 * QSaveFile, so the target changes only when commit succeeds. isoTime and fileName build the times
 * that callers put in rows and the names they suggest for the file.
 */
#include "csvexport.h"

#include "messagebox.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The folder of the last file saved in this run, first the documents folder.
QString &lastFolder()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

} // namespace

QString CsvExport::saveWithDialog(QWidget *parent, const QString &suggestedName, const Writer &write)
{
    const QString path = QFileDialog::getSaveFileName(
        parent, tr("Save as CSV"), QDir(lastFolder()).filePath(suggestedName), tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return {};
    // The folder is remembered before saving, so a failed save still opens the next dialog in that
    // folder.
    lastFolder() = QFileInfo(path).absolutePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool saved = save(path, write, &error);
    QApplication::restoreOverrideCursor();
    if (!saved) {
        showCritical(tr("Save failed"), tr("Could not save %1: %2").arg(QDir::toNativeSeparators(path), error));
        return {};
    }
    return path;
}

bool CsvExport::save(const QString &path, const Writer &write, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    write(file);
    // A failed write (a full disk) makes the commit fail and leaves the old file.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString CsvExport::isoTime(qint64 wallMs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(wallMs);
    // Converting to the local offset makes the string end in an offset such as +02:00, where a
    // plain local time would carry no zone at all.
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString CsvExport::fileName(const QString &what, const QString &boardCaption)
{
    QString board = boardCaption;
    // Each character other than an ASCII letter, digit, dot, underscore or hyphen becomes an
    // underscore. For example, "what" events with caption "3-COM 3" gives
    // events-3-COM_3-yyyyMMdd-HHmmss.csv.
    board.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QStringLiteral("%1-%2-%3.csv")
        .arg(what, board, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}
