// Events from the network board library (the one the loader finds: this
// build's, or another through LD_LIBRARY_PATH) against virtual boards on
// loopback whose inputs change at random at the rate. The panels' callbacks
// are wrapped on their way into the library, so that each event is noted with
// the moment the library called back.
#include "eventsource.h"
#include "vboardprocess.h"

#include <dlfcn.h>

namespace {

constexpr int kHighestRate = 1000000; // the virtual board's limit, asked for by rate 0
// More than one virtual board process can send for 16 boards: it sends as fast
// as it goes. At kHighestRate its generators leave it no time to answer an open.
constexpr int kFloodRate = 100000;
// Boards that already stream may not answer an open in time; the case is
// about the events, so an open is tried again, and the attempts are printed.
constexpr int kOpenAttempts = 30;

// The panel's callback and user pointer behind the wrapper, one per board.
struct Hook {
    ZIR_VO_CALLBACK callback = nullptr;
    void *user = nullptr;
};
Hook hooks[ZIRVO_MAX_BOARDS];
EventSource *noting = nullptr;

void notedCallback(void *hook, uint16_t comno, uint16_t group, uint32_t inputs, uint32_t outputs, uint32_t inputsLast,
                   uint32_t outputsLast, uint8_t frame)
{
    if (noting && comno < ZIRVO_MAX_BOARDS)
        noting->delivered(comno).note(inputs, outputs, frame);
    const Hook &h = *static_cast<Hook *>(hook);
    h.callback(h.user, comno, group, inputs, outputs, inputsLast, outputsLast, frame);
}

class NetSource : public EventSource
{
public:
    NetSource() { noting = this; }
    ~NetSource() override { noting = nullptr; }

    const char *library() const override { return "net"; }
    std::vector<int> defaultRates() const override { return {1000, 10000, kFloodRate}; }
    std::vector<int> defaultBoardCounts() const override { return {ZIRVO_MAX_BOARDS}; }
    int shownRate(int rate) const override { return rate > 0 ? rate : kHighestRate; }

    QString open(int boards, int rate) override
    {
        QStringList arguments;
        for (int b = 0; b < boards; ++b)
            arguments << "--net" << QStringLiteral("127.0.0.1:0,inputs=random,rate=%1").arg(shownRate(rate));
        if (!vboard_.start(arguments, boards))
            return QStringLiteral("virtual_board_did_not_start");
        for (int b = 0; b < boards; ++b) {
            const QByteArray port = QByteArrayLiteral("127.0.0.1:") + QByteArray::number(vboard_.netPort(b));
            int32_t result = ZIRVO_OK;
            for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
                ++openAttempts_;
                result = iolb_board_open(port.constData(), static_cast<uint16_t>(b));
                if (result == ZIRVO_OK)
                    break;
            }
            if (result != ZIRVO_OK)
                return QStringLiteral("open_failed board=%1 result=%2").arg(b).arg(result);
        }
        return {};
    }

    // The boards stream from the moment they are open.
    void start() override {}
    // Muted boards send no events and answer nothing; the library's last
    // delivered words are then what the lamps must show.
    void stop() override { vboard_.command(QStringLiteral("mute")); }

    int openAttempts() const override { return openAttempts_; }

private:
    VboardProcess vboard_;
    int openAttempts_ = 0;
};

} // namespace

std::unique_ptr<EventSource> makeEventSource() { return std::make_unique<NetSource>(); }

// The panel registers through here; the library gets the wrapper instead.
extern "C" int32_t iolb_board_setcallback(uint16_t comno, ZIR_VO_CALLBACK callback, void *user)
{
    using SetCallback = int32_t (*)(uint16_t, ZIR_VO_CALLBACK, void *);
    static const auto library = reinterpret_cast<SetCallback>(dlsym(RTLD_NEXT, "iolb_board_setcallback"));
    if (!callback || comno >= ZIRVO_MAX_BOARDS)
        return library(comno, callback, user);
    hooks[comno] = {callback, user};
    return library(comno, notedCallback, &hooks[comno]);
}
