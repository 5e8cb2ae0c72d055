/*
 * Looks up the connection bar's texts in the MainWindow translation context.
 */
#include "connectionbar.h"

#include <QCoreApplication>

QString mainWindowText(const char *sourceText, const char *disambiguation)
{
    return QCoreApplication::translate("MainWindow", sourceText, disambiguation);
}
