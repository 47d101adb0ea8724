#pragma once

#include <QJsonObject>

#include <functional>

class CompletionFuture;
class QByteArray;
class QObject;

// What the device object's HMI code (device.cpp) and its requests (devicerequests.cpp) share.
namespace DeviceRequests {

// An object parsed from text; {} (with a log line naming what) when it is none.
QJsonObject parseObject(const QByteArray &text, const char *what);

// Runs the handler once the future completes (at once when it has already), then
// releases the future from the event loop.
void whenComplete(CompletionFuture *future, QObject *context, const std::function<void()> &handler);

} // namespace DeviceRequests
