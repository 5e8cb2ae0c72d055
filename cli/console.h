// Where zirvo-cli writes: results on standard output, messages and the
// progress line on standard error.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

class QIODevice;
class QJsonObject;

enum class Format { Text, Csv, Json };

class Console
{
public:
    // errIsTerminal: standard error is a terminal, so a progress line may be drawn there.
    Console(QIODevice *out, QIODevice *err, bool errIsTerminal);
    ~Console();

    void print(const QString &text) { out_ << text; }
    void printLine(const QString &line) { out_ << line << '\n'; }
    void printJson(const QJsonObject &object); // one compact line
    // Whether the results reached standard output; false after a failed write (a full disk).
    bool flush();

    // "zirvo-cli: text" on its own line of standard error.
    void message(const QString &text);
    // A line of its own on standard error, such as where to find the help.
    void hint(const QString &text);

    // A progress line for long work, redrawn in place at most a few times a
    // second, and only on a terminal and once the work has taken a moment.
    void progress(const QString &text);
    // Whether progress() would draw now: lets a tight loop skip making the text.
    bool progressDue() const;
    void clearProgress();

private:
    QTextStream out_;
    QTextStream err_;
    bool errIsTerminal_;
    bool progressShown_ = false;
    QElapsedTimer sinceStart_;
    QElapsedTimer sinceDrawn_;
};
