#pragma once

#include <QString>

#include <functional>
#include <memory>

class DeviceManager;

// The network search's discovery object: made on first use, kept until the process ends.
// A failed creation is retried by the next call. Null with *failure set (the socket's
// error) when it cannot be made.
DeviceManager *sharedDeviceManager(QString *failure);

// Replaces how the object is made and drops the current one (tests).
// An empty factory restores the default.
using DeviceManagerFactory = std::function<std::unique_ptr<DeviceManager>()>;
void setDeviceManagerFactory(DeviceManagerFactory factory);
