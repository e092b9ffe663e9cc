#include "format/WriteAll.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileDevice>
#include <QIODevice>

bool writeAll(QIODevice& device, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += qsizetype(n);
    }
    return true;
}

QString writeFailureReason(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    const QString said = device.errorString();
    if (file && file->error() != QFileDevice::NoError)
        return said;
    // A device that took nothing and said nothing (its text is that of a fresh device) is
    // full, or at its size limit.
    if (said.isEmpty() || said == QBuffer().errorString())
        return QCoreApplication::translate("WriteAll", "the disk is full or the file is too large");
    return said;
}
