/*
 * Holds one process-wide DeviceManager, made on first request by the installed factory or by the
 * default constructor. Replacing the factory destroys the current manager, so the next request
 * builds a new one. One mutex serializes both.
 */
#include "shareddevicemanager.h"

#include "devicemanager.h"

#include <exception>
#include <mutex>

namespace {
struct SharedState {
    std::mutex mutex;
    DeviceManagerFactory factory;
    std::unique_ptr<DeviceManager> manager;
};

SharedState &sharedState()
{
    static SharedState state;
    return state;
}

std::unique_ptr<DeviceManager> makeDefault() { return std::make_unique<DeviceManager>(); }
} // namespace

DeviceManager *sharedDeviceManager(QString *failure)
{
    SharedState &state = sharedState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A failed creation leaves manager null, so every later call tries again. failure receives the
    // bind error's socket text, another exception's message, or a fallback text, and must point to
    // a string.
    if (!state.manager) {
        try {
            state.manager = state.factory ? state.factory() : makeDefault();
        } catch (const DiscoveryBindError &error) {
            *failure = error.socketError();
        } catch (const std::exception &error) {
            *failure = QString::fromLocal8Bit(error.what());
        }
        // The search must be told it failed even when no reason was given.
        if (!state.manager && failure->isEmpty())
            *failure = QStringLiteral("unknown error");
    }
    return state.manager.get();
}

void setDeviceManagerFactory(DeviceManagerFactory factory)
{
    SharedState &state = sharedState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.factory = std::move(factory);
    // Any pointer that sharedDeviceManager returned earlier now refers to a destroyed object.
    state.manager.reset();
}
