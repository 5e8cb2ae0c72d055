#pragma once
// Recording fake of the board library for GUI unit tests.
//
// Every iolb_* call is recorded with its arguments. Results are scripted per
// function (optionally per board number): queued results are used first, then
// the function's default. Read calls answer from a small board model that the
// test sets up; successful writes change it. Board events are delivered to the
// registered callback on the fake's own event thread (fireEvent) or on the
// calling thread (deliverEvent); after iolb_board_setcallback(comno, null, null)
// has returned, that board's old callback is never called again.

#include <cstdint>
#include <string>
#include <vector>

namespace fakeboard {

struct Call {
    std::string function;
    std::vector<long long> args; // integer arguments in order; pointers as 0 (null) or 1
    std::string text;            // the port text of iolb_board_open
};

// Forget all calls, scripts, board models and callbacks; wait for pending events.
void reset();

// Default result of a function ("iolb_board_open", ...), for every board or one board.
void setResult(const std::string &function, int32_t result);
void setResult(const std::string &function, int comno, int32_t result);
// Results for the next calls of a function, used before the defaults.
void queueResults(const std::string &function, const std::vector<int32_t> &results);

std::vector<Call> calls();
std::vector<Call> callsOf(const std::string &function);
std::vector<std::string> callNames();
void clearCalls();

// Board model (all boards start with firmware 12, card type 7, frame 0, connected, words 0).
void setBoardInfo(int comno, uint8_t firmware, uint8_t cardtype);
void setFrame(int comno, uint8_t frame);
void setConnected(int comno, bool connected);
void setWords(int comno, int group, uint32_t inputs, uint32_t outputs);
uint32_t outputWord(int comno, int group);
void setPulserBusy(int comno, uint8_t busy);

bool hasCallback(int comno);
// Queue an event for the fake's event thread.
void fireEvent(int comno, int group, uint32_t inputs, uint32_t outputs, uint32_t inputsLast, uint32_t outputsLast,
               uint8_t frame);
// Wait until every queued event has been delivered.
void flushEvents();
// Call the board's callback on the calling thread (no-op when none is registered).
void deliverEvent(int comno, int group, uint32_t inputs, uint32_t outputs, uint32_t inputsLast, uint32_t outputsLast,
                  uint8_t frame);

} // namespace fakeboard
