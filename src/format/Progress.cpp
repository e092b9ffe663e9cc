/*
 * Passes percentages to the receiver, step() at the pace due() sets and tell() at once; both share
 * the clock and a stop answer that is never taken back.
 */
#include "format/Progress.h"

namespace {
constexpr qint64 IntervalMs = 30;
}

bool Progress::tell(int percent) const
{
    if (!receiver_)
        return true;
    // A tell() before the first step starts the pace, so that step waits out the interval.
    if (!clock_.isValid())
        clock_.start();
    if (!receiver_(percent))
        stopped_ = true;
    return !stopped_;
}

int Progress::share(qint64 done, qint64 total)
{
    // Rounds down: 2 of 3 gives 66.
    return int(double(done) / double(total) * 100.0);
}

bool Progress::tell(qint64 done, qint64 total) const
{
    return total > 0 ? tell(share(done, total)) : !stopped_;
}

bool Progress::due() const
{
    if (!clock_.isValid()) {
        clock_.start();
        return true;
    }
    if (clock_.elapsed() < IntervalMs)
        return false;
    clock_.restart();
    return true;
}

bool Progress::step(int percent) const
{
    if (!receiver_ || !due())
        return !stopped_;
    return tell(percent);
}

bool Progress::step(qint64 done, qint64 total) const
{
    // due() comes last, since a true answer uses up the turn.
    if (!receiver_ || total <= 0 || !due())
        return !stopped_;
    return tell(share(done, total));
}
