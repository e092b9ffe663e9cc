#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

// Hands every byte to a device, however many writes that takes: a device may take
// fewer bytes than offered. Returns false when the device stops taking them (an error,
// a full disk, a file-size limit); writeFailureReason then says why. What was taken
// before stays in the device.
bool writeAll(QIODevice& device, QByteArrayView bytes);

// Why the last writeAll on device failed, for a message: the device's error, or a full
// disk when the device reported none (a write that took nothing).
QString writeFailureReason(const QIODevice& device);
