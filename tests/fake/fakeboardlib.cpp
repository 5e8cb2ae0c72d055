/*
 * Implements the board library's C entry points as a recording fake, together with the fakeboard
 * controls that tests use to script and inspect it. All state lives in one never-destroyed State.
 * Each iolb_* call goes through record, which logs the call and picks its result. Reads and writes
 * go through withBoard, which works on one of sixteen Board models under the same mutex. Events
 * pass from fireEvent through a queue to a detached thread that calls deliverEvent. deliverEvent
 * holds callbackMutex while a callback runs, so iolb_board_setcallback and reset wait for that
 * callback to finish.
 */
#include "fakeboardlib.h"

#include "zirvo_board.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Model of one board: the scripted info, connection flag, I/O words and registered callback that
// the fake's reads return and its writes change.
struct Board {
    uint8_t firmware = 12;
    uint8_t cardtype = 7;
    uint8_t frame = 0;
    bool connected = true;
    // One value for the whole board: iolb_board_pulser_isbusy returns it whatever bitno is asked.
    uint8_t pulserBusy = 0;
    // Eight 32-bit words per direction, indexed by group; bit numbers 0–255 map onto them.
    std::array<uint32_t, 8> inputs{};
    std::array<uint32_t, 8> outputs{};
    ZIR_VO_CALLBACK callback = nullptr;
    void *user = nullptr;
};

struct Event {
    int comno, group;
    uint32_t inputs, outputs, inputsLast, outputsLast;
    uint8_t frame;
};

struct State {
    std::mutex mutex; // everything below but the event queue
    std::vector<fakeboard::Call> calls;
    std::map<std::string, int32_t> defaults;
    std::map<std::pair<std::string, int>, int32_t> boardDefaults;
    std::map<std::string, std::deque<int32_t>> queued;
    std::array<Board, 16> boards{};

    // Held while a callback runs, so unregistering waits for a running callback.
    std::recursive_mutex callbackMutex;

    // Guards events and delivering only, so fireEvent never contends with the call log or board
    // models.
    std::mutex eventMutex;
    std::condition_variable eventReady, eventsDone;
    std::deque<Event> events;
    // Stays true while a popped event is being delivered, so flushEvents cannot return between the
    // pop and the callback's end.
    bool delivering = false;
    std::thread eventThread;

    State()
    {
        eventThread = std::thread([this] { runEvents(); });
        eventThread.detach();
    }

    void runEvents()
    {
        std::unique_lock<std::mutex> lock(eventMutex);
        for (;;) {
            // The predicate also covers events queued before the thread first waits, and spurious
            // wakeups.
            eventReady.wait(lock, [this] { return !events.empty(); });
            const Event event = events.front();
            events.pop_front();
            delivering = true;
            // Unlocked during delivery so a callback can call fireEvent, and fireEvent is not held
            // up by a slow callback.
            lock.unlock();
            fakeboard::deliverEvent(event.comno, event.group, event.inputs, event.outputs, event.inputsLast,
                                    event.outputsLast, event.frame);
            lock.lock();
            delivering = false;
            // Notified only when the queue is drained, which is exactly what flushEvents waits
            // for.
            if (events.empty())
                eventsDone.notify_all();
        }
    }
};

State &state()
{
    static State *instance = new State; // never destroyed: the event thread outlives main
    return *instance;
}

// Sixteen board numbers, 0 to 15, index State::boards.
bool validBoard(int comno) { return comno >= 0 && comno < 16; }

// Records the call and returns its scripted result (0 unless scripted).
int32_t record(const char *function, std::vector<long long> args, const std::string &text = std::string())
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The first argument is the board number used for the per-board default lookup.
    const int comno = args.empty() ? -1 : static_cast<int>(args.front());
    s.calls.push_back({function, std::move(args), text});
    // Precedence is queued result, then per-board default, then general default, then 0. For
    // example, after queueResults("iolb_board_open", {5}) and setResult("iolb_board_open", 2), the
    // first open returns 5 and later ones return 2.
    auto queue = s.queued.find(function);
    if (queue != s.queued.end() && !queue->second.empty()) {
        const int32_t result = queue->second.front();
        queue->second.pop_front();
        return result;
    }
    const auto perBoard = s.boardDefaults.find({function, comno});
    if (perBoard != s.boardDefaults.end())
        return perBoard->second;
    const auto general = s.defaults.find(function);
    return general != s.defaults.end() ? general->second : 0;
}

// Pointers are logged only as present (1) or null (0).
long long pointerArg(const void *p) { return p ? 1 : 0; }

template <typename F>
auto withBoard(int comno, F f) -> decltype(f(std::declval<Board &>()))
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Board numbers outside 0–15 share this one static Board instead of indexing past the array;
    // it is still accessed under s.mutex.
    static Board outside;
    return f(validBoard(comno) ? s.boards[comno] : outside);
}

} // namespace

namespace fakeboard {

void reset()
{
    // Flushing first means no already-fired event reaches a callback after the reset.
    // callbackMutex is taken before mutex, the same order deliverEvent uses.
    flushEvents();
    State &s = state();
    std::lock_guard<std::recursive_mutex> callbackLock(s.callbackMutex);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    s.defaults.clear();
    s.boardDefaults.clear();
    s.queued.clear();
    // This also drops every registered callback, since callbacks live in the Board models.
    s.boards = {};
}

void setResult(const std::string &function, int32_t result)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().defaults[function] = result;
}

void setResult(const std::string &function, int comno, int32_t result)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().boardDefaults[{function, comno}] = result;
}

void queueResults(const std::string &function, const std::vector<int32_t> &results)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    // Appends, so results from several queueResults calls are consumed in the order they were
    // queued.
    auto &queue = state().queued[function];
    queue.insert(queue.end(), results.begin(), results.end());
}

std::vector<Call> calls()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

std::vector<Call> callsOf(const std::string &function)
{
    std::vector<Call> matching;
    // calls() returns a copy taken under the lock, so filtering needs no lock.
    for (const Call &call : calls()) {
        if (call.function == function)
            matching.push_back(call);
    }
    return matching;
}

std::vector<std::string> callNames()
{
    std::vector<std::string> names;
    for (const Call &call : calls())
        names.push_back(call.function);
    return names;
}

void clearCalls()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
}

void setBoardInfo(int comno, uint8_t firmware, uint8_t cardtype)
{
    withBoard(comno, [&](Board &b) {
        b.firmware = firmware;
        b.cardtype = cardtype;
    });
}

void setFrame(int comno, uint8_t frame)
{
    withBoard(comno, [&](Board &b) { b.frame = frame; });
}

void setConnected(int comno, bool connected)
{
    withBoard(comno, [&](Board &b) { b.connected = connected; });
}

void setWords(int comno, int group, uint32_t inputs, uint32_t outputs)
{
    withBoard(comno, [&](Board &b) {
        // at() throws std::out_of_range for a group outside 0–7, whereas the iolb read functions
        // return 0 for such a group.
        b.inputs.at(group) = inputs;
        b.outputs.at(group) = outputs;
    });
}

uint32_t outputWord(int comno, int group)
{
    return withBoard(comno, [&](Board &b) { return b.outputs.at(group); });
}

void setPulserBusy(int comno, uint8_t busy)
{
    withBoard(comno, [&](Board &b) { b.pulserBusy = busy; });
}

bool hasCallback(int comno)
{
    return withBoard(comno, [](Board &b) { return b.callback != nullptr; });
}

void fireEvent(int comno, int group, uint32_t inputs, uint32_t outputs, uint32_t inputsLast, uint32_t outputsLast,
               uint8_t frame)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.eventMutex);
    s.events.push_back({comno, group, inputs, outputs, inputsLast, outputsLast, frame});
    // A single consumer thread, so one notification is enough.
    s.eventReady.notify_one();
}

void flushEvents()
{
    State &s = state();
    std::unique_lock<std::mutex> lock(s.eventMutex);
    s.eventsDone.wait(lock, [&s] { return s.events.empty() && !s.delivering; });
}

void deliverEvent(int comno, int group, uint32_t inputs, uint32_t outputs, uint32_t inputsLast, uint32_t outputsLast,
                  uint8_t frame)
{
    if (!validBoard(comno))
        return;
    State &s = state();
    // The lock is recursive, so a callback may unregister itself through iolb_board_setcallback on
    // the same thread.
    std::lock_guard<std::recursive_mutex> callbackLock(s.callbackMutex);
    ZIR_VO_CALLBACK callback;
    void *user;
    {
        // Callback and user are copied under the mutex and called after it is released, so the
        // callback can call iolb_* functions, which take that mutex.
        std::lock_guard<std::mutex> lock(s.mutex);
        callback = s.boards[comno].callback;
        user = s.boards[comno].user;
    }
    if (callback)
        callback(user, static_cast<uint16_t>(comno), static_cast<uint16_t>(group), inputs, outputs, inputsLast,
                 outputsLast, frame);
}

} // namespace fakeboard

extern "C" {

int32_t iolb_board_open(const char *port, uint16_t comno)
{
    return record("iolb_board_open", {comno}, port ? port : "");
}

int32_t iolb_board_close(uint16_t comno) { return record("iolb_board_close", {comno}); }

int32_t iolb_board_isconnected(uint16_t comno)
{
    record("iolb_board_isconnected", {comno});
    // The scripted result is logged but ignored; the answer comes from the board's connected flag.
    return withBoard(comno, [](Board &b) { return b.connected ? 1 : 0; });
}

int32_t iolb_board_getboardinfo(uint16_t comno, uint8_t *firmware, uint8_t *cardtype)
{
    const int32_t result = record("iolb_board_getboardinfo", {comno, pointerArg(firmware), pointerArg(cardtype)});
    // The outputs are filled only on a zero result, so scripting an error leaves the caller's
    // variables untouched.
    if (result == 0) {
        withBoard(comno, [&](Board &b) {
            if (firmware)
                *firmware = b.firmware;
            if (cardtype)
                *cardtype = b.cardtype;
        });
    }
    return result;
}

int32_t iolb_board_getcurframeno(int16_t comno, uint8_t *frameno)
{
    const int32_t result = record("iolb_board_getcurframeno", {comno, pointerArg(frameno)});
    if (result == 0 && frameno)
        *frameno = withBoard(comno, [](Board &b) { return b.frame; });
    return result;
}

int32_t iolb_board_setcallback(uint16_t comno, ZIR_VO_CALLBACK callback, void *user)
{
    // The model is updated whatever the scripted result is.
    const int32_t result =
        record("iolb_board_setcallback", {comno, pointerArg(reinterpret_cast<void *>(callback)), pointerArg(user)});
    // Taking the callback lock waits for a callback that is running right now.
    std::lock_guard<std::recursive_mutex> callbackLock(state().callbackMutex);
    withBoard(comno, [&](Board &b) {
        b.callback = callback;
        b.user = user;
    });
    return result;
}

uint32_t iolb_read_inport(uint16_t comno, uint16_t group)
{
    record("iolb_read_inport", {comno, group});
    // A group of 8 or more reads 0.
    return withBoard(comno, [&](Board &b) { return group < b.inputs.size() ? b.inputs[group] : 0u; });
}

uint32_t iolb_read_outport(uint16_t comno, uint16_t group)
{
    record("iolb_read_outport", {comno, group});
    return withBoard(comno, [&](Board &b) { return group < b.outputs.size() ? b.outputs[group] : 0u; });
}

int32_t iolb_read_outbit(uint16_t comno, uint16_t bitno)
{
    record("iolb_read_outbit", {comno, bitno});
    return withBoard(comno, [&](Board &b) {
        // The word is bitno / 32 and the bit is bitno % 32. For example, bitno 37 reads bit 5 of
        // word 1; bitno 256 and above read 0.
        return bitno / 32u < b.outputs.size() ? static_cast<int32_t>((b.outputs[bitno / 32] >> (bitno % 32)) & 1u) : 0;
    });
}

int32_t iolb_write_outbit(uint16_t comno, uint16_t bitno, uint8_t level)
{
    const int32_t result = record("iolb_write_outbit", {comno, bitno, level});
    // The model changes only on a zero result, and bits beyond 255 are ignored.
    if (result == 0) {
        withBoard(comno, [&](Board &b) {
            if (bitno / 32u >= b.outputs.size())
                return;
            const uint32_t mask = 1u << (bitno % 32);
            b.outputs[bitno / 32] = level ? (b.outputs[bitno / 32] | mask) : (b.outputs[bitno / 32] & ~mask);
        });
    }
    return result;
}

int32_t iolb_write_delayOff(uint16_t comno, uint8_t secondevery, uint8_t multiple)
{
    // Only recorded: delay-off leaves the board model unchanged.
    return record("iolb_write_delayOff", {comno, secondevery, multiple});
}

int32_t iolb_board_pulser_isbusy(uint16_t comno, uint16_t bitno, uint8_t *busy)
{
    const int32_t result = record("iolb_board_pulser_isbusy", {comno, bitno, pointerArg(busy)});
    if (result == 0 && busy)
        *busy = withBoard(comno, [](Board &b) { return b.pulserBusy; });
    return result;
}

int32_t iolb_board_pulser_pulse(uint16_t comno, uint16_t bitno, uint8_t positive, uint16_t count, uint16_t timePositive,
                                uint16_t timeNegative, uint16_t timeFirst)
{
    // Only recorded: pulses do not change pulserBusy, which tests set through setPulserBusy.
    return record("iolb_board_pulser_pulse", {comno, bitno, positive, count, timePositive, timeNegative, timeFirst});
}

int32_t iolb_board_pulser_terminate(uint16_t comno, int32_t bitno)
{
    return record("iolb_board_pulser_terminate", {comno, bitno});
}

} // extern "C"
