#include "shareddevicemanager.h"

#include "devicemanager.h"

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

std::unique_ptr<DeviceManager> makeDefault()
{
    return std::make_unique<DeviceManager>();
}
} // namespace

DeviceManager *sharedDeviceManager(QString *failure)
{
    SharedState &state = sharedState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.manager) {
        try {
            state.manager = state.factory ? state.factory() : makeDefault();
        } catch (const DiscoveryBindError &error) {
            *failure = error.socketError();
        }
    }
    return state.manager.get();
}

void setDeviceManagerFactory(DeviceManagerFactory factory)
{
    SharedState &state = sharedState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.factory = std::move(factory);
    state.manager.reset();
}
