// SIGINT, SIGTERM and SIGHUP end the event loop normally, so endpoints clean up
// (serial links, socket files) as on "quit".
#pragma once

class QCoreApplication;

void quitOnTerminationSignals(QCoreApplication &app);
