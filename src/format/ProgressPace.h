#pragma once

#include <QElapsedTimer>

// How often a long job (a save, an open's copy, an import, an export) tells how far it
// is: once every 30 ms, often enough for a progress bar to move smoothly and seldom
// enough that the reports, which may repaint the window, cost nothing beside the work.
class ProgressPace
{
public:
    ProgressPace() { clock_.start(); }

    // True once the interval has passed since the pace began or since it was last true.
    bool due()
    {
        if (clock_.elapsed() < IntervalMs)
            return false;
        clock_.restart();
        return true;
    }

private:
    static constexpr qint64 IntervalMs = 30;
    QElapsedTimer clock_;
};
