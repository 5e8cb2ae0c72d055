/*
 * Wraps standard output and error in UTF-8 text streams. message() and the destructor erase any
 * drawn progress line first, so a message or the last output never shares a line with it.
 */
#include "console.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Progress draws nothing until 500 ms after construction, then at most once per 200 ms. For
// example, calls at 100, 600 and 700 ms draw only at 600, because 700 is just 100 ms after the
// last draw.
constexpr qint64 progressDelayMs = 500; // short work draws nothing
constexpr qint64 progressPeriodMs = 200;
// A carriage return, then the terminal's erase-to-end-of-line sequence, so the next text
// overwrites the old progress line.
const char eraseLine[] = "\r\033[K";
} // namespace

Console::Console(QIODevice *out, QIODevice *err, bool errIsTerminal)
    : out_(out), err_(err), errIsTerminal_(errIsTerminal)
{
    out_.setCodec("UTF-8");
    err_.setCodec("UTF-8");
    sinceStart_.start();
}

Console::~Console()
{
    clearProgress();
    flush();
}

void Console::printJson(const QJsonObject &object)
{
    out_ << QJsonDocument(object).toJson(QJsonDocument::Compact) << '\n';
}

bool Console::flush()
{
    out_.flush();
    return out_.status() == QTextStream::Ok;
}

void Console::message(const QString &text)
{
    clearProgress();
    out_.flush(); // results before the message, when both go to one place
    err_ << "zirvo-cli: " << text << '\n';
    err_.flush();
}

void Console::hint(const QString &text)
{
    err_ << text << '\n';
    err_.flush();
}

bool Console::progressDue() const
{
    return errIsTerminal_ && sinceStart_.elapsed() >= progressDelayMs
        && (!progressShown_ || sinceDrawn_.elapsed() >= progressPeriodMs);
}

void Console::progress(const QString &text)
{
    if (!progressDue())
        return;
    err_ << eraseLine << text;
    err_.flush();
    progressShown_ = true;
    sinceDrawn_.start();
}

void Console::clearProgress()
{
    if (!progressShown_)
        return;
    err_ << eraseLine;
    err_.flush();
    progressShown_ = false;
}
