#pragma once

#include <QtGlobal>

#include <functional>

// Told now and then by a reading that goes forward through a working copy's bytes that the
// bytes before an offset are done with, so that a caller reading them through a map can give
// those pages back as the reading goes: at ten million entries the whole map is most of the
// memory such a reading would otherwise hold at its end.
using ReadUpTo = std::function<void(qint64 offset)>;

// Calls a ReadUpTo (when there is one) each time the reading has gone a few MB further.
class ReadReport
{
public:
    explicit ReadReport(const ReadUpTo& read) : read_(read) {}

    void at(qint64 offset)
    {
        if (read_ && offset - reported_ >= StepBytes) {
            read_(offset);
            reported_ = offset;
        }
    }

private:
    static constexpr qint64 StepBytes = qint64(16) << 20;
    const ReadUpTo& read_;
    qint64 reported_ = 0;
};
