/*
 * Turns a board library result code into an operator message. The code's magnitude picks an entry
 * of a 27-entry table of untranslated texts, each marked for the context "Global". The text is
 * translated at call time, so the catalogue installed at that moment applies. Codes past the table
 * get a message with the number alone.
 */
#include "boarderrortext.h"

#include <QCoreApplication>
#include <array>

namespace {

// Indexed by the magnitude of the code; an index without a text is empty.
constexpr std::array<const char *, 27> messageTable = {
    QT_TRANSLATE_NOOP("Global", "Success"),
    QT_TRANSLATE_NOOP("Global", "The value of comno exceeds the maximum number of boards 0<=comno<=15"),
    QT_TRANSLATE_NOOP("Global", "Failed to open board: The port does not exist or is already in use"),
    "",
    QT_TRANSLATE_NOOP("Global",
                      "The board has not been opened, meaning the iolb_board_open function has not been called."),
    QT_TRANSLATE_NOOP("Global", "The secondevery parameter in iolb_set_delayOff() is incorrect."),
    QT_TRANSLATE_NOOP("Global", "The comno has already been used in iolb_board_open()."),
    "",
    "",
    "",
    "",
    "",
    "",
    QT_TRANSLATE_NOOP("Global", "Failed to create pulse generator"),
    QT_TRANSLATE_NOOP("Global", "Pulse generator not created"),
    QT_TRANSLATE_NOOP("Global", "Operation timeout"),
    QT_TRANSLATE_NOOP("Global", "bitno Error"),
    QT_TRANSLATE_NOOP("Global", "The number of pulse generators exceeds the maximum limit (8 units)."),
    QT_TRANSLATE_NOOP(
        "Global", "Retrieve the ADC (by calling the function iolb_board_getadc) within the ZIR_VO_CALLBACK function."),
    "",
    "",
    QT_TRANSLATE_NOOP("Global", "Not ready"),
    QT_TRANSLATE_NOOP("Global", "Write Failure"),
    QT_TRANSLATE_NOOP("Global", "Read failure"),
    QT_TRANSLATE_NOOP("Global", "Write Timeout"),
    QT_TRANSLATE_NOOP("Global", "This feature is not supported."),
    QT_TRANSLATE_NOOP("Global", "Unknown error"),
};

QString translateGlobal(const char *source) { return QCoreApplication::translate("Global", source); }

} // namespace

QString boardErrorText(int32_t code)
{
    // Magnitude in 32 bits, read as unsigned: INT32_MIN stays above the table.
    const uint32_t magnitude = code < 0 ? 0u - static_cast<uint32_t>(code) : static_cast<uint32_t>(code);
    // For example, -22 has magnitude 22, inside the table, and untranslated gives "Error
    // Code(-22):Write Failure".
    if (magnitude < messageTable.size()) {
        const char *entry = messageTable[magnitude];
        // An empty entry skips translation and leaves nothing after the colon: code 3 gives "Error
        // Code(3):".
        const QString text = *entry ? translateGlobal(entry) : QString();
        return translateGlobal(QT_TRANSLATE_NOOP("Global", "Error Code(%1):%2")).arg(code).arg(text);
    }
    // For example, code 40 gives "Error Code(40)" with no text.
    return translateGlobal(QT_TRANSLATE_NOOP("Global", "Error Code(%1)")).arg(code);
}
