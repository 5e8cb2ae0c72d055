#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class BoardNumbers;

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// What a refresh or search hands back to the GUI thread.
struct PortListResult {
    QStringList ports; // the selector's new entries
    QString okPorts;   // the boards found, joined by ",": at most maxListedBoards of them
    QString failure;   // why the search could not run at all; empty when it ran
    int listed = 0;    // boards okPorts names
    int unlisted = 0;  // boards found beyond those
};

// Boards the message of a search names; a network search may find a thousand,
// and a message box that long takes seconds to lay out and cannot be read.
constexpr int maxListedBoards = 20;

// Adds a found board to okPorts, or counts it when okPorts is full.
void addFoundBoard(PortListResult &result, const QString &entry);
// The message of a search that found boards: those listed, and how many more.
QString foundBoardsText(const PortListResult &result);

// What the three programs' port lists differ in. Each program links its own
// definitions: portlist_net.cpp, portlist_com.cpp or portlist_pcie.cpp.

// Their texts are shown over the main window and translated in its context.
struct MainWindowTexts {
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

// A refresh's entries when they are known at once, without a background run.
std::optional<QStringList> immediatePortList();
// The progress dialog's caption while a refresh runs in the background.
QString refreshCaption();

// Run on the search worker thread; the flag is read between candidates only.
PortListResult refreshPorts(BoardNumbers &numbers, const CancelFlag &cancelFlag);
PortListResult searchBoards(BoardNumbers &numbers, const CancelFlag &cancelFlag);

// Tells the operator what a search that was not cancelled found.
void showSearchOutcome(const PortListResult &result);
