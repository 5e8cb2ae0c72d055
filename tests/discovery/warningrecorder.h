#pragma once
// Records the warnings, criticals and fatals the toolkit reports while it exists
// (from any thread), so that a test can fail on a message it must not cause.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class WarningRecorder
{
public:
    WarningRecorder()
    {
        current = this;
        previous = qInstallMessageHandler(&WarningRecorder::handle);
    }
    ~WarningRecorder()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    QStringList warnings() const
    {
        QMutexLocker lock(&mutex);
        return recorded;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        WarningRecorder *recorder = current;
        if (recorder && type != QtDebugMsg && type != QtInfoMsg) {
            QMutexLocker lock(&recorder->mutex);
            recorder->recorded.append(text);
        }
        if (recorder && recorder->previous)
            recorder->previous(type, context, text);
    }

    static inline WarningRecorder *current = nullptr;
    QtMessageHandler previous = nullptr;
    mutable QMutex mutex;
    QStringList recorded;
};
