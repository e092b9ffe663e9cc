#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

// Batches handed from one thread to another, in order, with at most `depth` waiting: the
// giving side waits while that many wait, the taking side while none does. close() says
// that no more come (what waits is still taken); stop() ends the hand-over for both sides
// at once (what waits is dropped), as either side does when it fails, so that the other
// does not wait for it for ever.
template <typename Batch> class BatchQueue
{
public:
    explicit BatchQueue(std::size_t depth) : depth_(depth) {}

    // Waits for room. False once stopped: the batch is not handed over.
    bool give(Batch&& batch)
    {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopped_ || waiting_.size() < depth_; });
            if (stopped_)
                return false;
            waiting_.push_back(std::move(batch));
        }
        changed_.notify_all();
        return true;
    }

    // Waits for a batch. Nothing once closed and all taken, or once stopped.
    std::optional<Batch> take()
    {
        std::optional<Batch> batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopped_ || closed_ || !waiting_.empty(); });
            if (stopped_ || waiting_.empty())
                return batch;
            batch.emplace(std::move(waiting_.front()));
            waiting_.pop_front();
        }
        changed_.notify_all(); // room for the giving side
        return batch;
    }

    // A batch if one waits, without waiting.
    std::optional<Batch> tryTake()
    {
        std::optional<Batch> batch;
        {
            const std::lock_guard lock(mutex_);
            if (stopped_ || waiting_.empty())
                return batch;
            batch.emplace(std::move(waiting_.front()));
            waiting_.pop_front();
        }
        changed_.notify_all();
        return batch;
    }

    void close()
    {
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    void stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
            waiting_.clear();
        }
        changed_.notify_all();
    }

    bool stopped() const
    {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    const std::size_t depth_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_;
    bool closed_ = false;
    bool stopped_ = false;
};
