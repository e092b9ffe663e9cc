#pragma once

#include <QElapsedTimer>

#include <functional>
#include <type_traits>
#include <utility>

// How far a long job (a save, an open's copy, a scan, an import, an export) is, told to
// whoever waits on it as a share from 0 to 100. The job steps as often as it likes; a step
// reaches the receiver the first time at once and then once every 30 ms, often enough for a
// progress bar to move smoothly and seldom enough that the reports, which may repaint the
// window and handle its events, cost nothing beside the work. The receiver may answer false
// to ask the job to stop (a job that can stop says so); one that answers nothing never stops
// it. An empty Progress has no receiver: its steps cost a test and tell nobody. One job on
// one thread reports through a Progress; a job on another thread is given one of its own.
class Progress
{
    // An empty std::function or a null pointer is no receiver.
    template <typename T> struct MayBeEmpty : std::is_pointer<T>
    {
    };
    template <typename R, typename... A> struct MayBeEmpty<std::function<R(A...)>> : std::true_type
    {
    };

public:
    Progress() = default;
    // A receiver taking the share (int percent) and answering bool, or answering nothing.
    template <typename Receiver,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<Receiver>, Progress> &&
                                          std::is_invocable_v<Receiver&, int>>>
    Progress(Receiver receiver) // NOLINT: a lambda stands for its Progress
    {
        if constexpr (MayBeEmpty<Receiver>::value)
            if (!receiver)
                return;
        if constexpr (std::is_void_v<std::invoke_result_t<Receiver&, int>>)
            receiver_ = [r = std::move(receiver)](int percent) mutable {
                r(percent);
                return true;
            };
        else
            receiver_ = std::move(receiver);
    }

    explicit operator bool() const { return bool(receiver_); }

    // Tells the share now, whatever the pace (the last report of a job, 100, goes so).
    // Returns false when the receiver asks to stop, now or at an earlier report.
    bool tell(int percent) const;
    // The same with the share worked out from `done` of `total`; nothing is told while
    // total is not positive.
    bool tell(qint64 done, qint64 total) const;
    // Tells the share when a report is due (see above); true while the receiver lets the
    // job go on.
    bool step(int percent) const;
    // The same with the share worked out from `done` of `total`, only when due.
    bool step(qint64 done, qint64 total) const;

private:
    bool due() const;
    static int share(qint64 done, qint64 total);

    std::function<bool(int)> receiver_;
    // The pace and the last answer belong to the reports, not to what the job is given.
    mutable QElapsedTimer clock_;
    mutable bool stopped_ = false;
};
