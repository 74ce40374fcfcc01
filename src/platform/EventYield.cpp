#include "platform/EventYield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>

namespace platform {

namespace {
constexpr qint64 kSliceNs = 15'000'000;

YieldHook &hook()
{
    static YieldHook h;
    return h;
}

// Long work calls DoEvents after every item, a million times a scan. Reading
// the clock on each call costs more than the rest of the call, so a small
// thread sets `due` when the slice after the last pass has run out, and a call
// reads only that flag. The thread sleeps until the deadline it was given and
// is stopped and joined when the program ends.
class SliceTimer
{
public:
    SliceTimer() : thread_([this](std::stop_token stop) { run(stop); }) {}
    ~SliceTimer()
    {
        thread_.request_stop();
        thread_.join();
    }

    bool Due() const { return due_.load(std::memory_order_relaxed); }

    // A pass has just ended: the next one is due a slice from now.
    void Arm(std::chrono::steady_clock::time_point deadline)
    {
        {
            const std::lock_guard lock(mutex_);
            deadline_ = deadline;
            due_.store(false, std::memory_order_relaxed);
            ++armed_;
        }
        wake_.notify_one();
    }

private:
    void run(std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            if (due_.load(std::memory_order_relaxed)) {
                const quint64 seen = armed_;
                wake_.wait(lock, stop, [&] { return armed_ != seen; });
                continue;
            }
            const quint64 seen = armed_;
            if (wake_.wait_until(lock, stop, deadline_, [&] { return armed_ != seen; }))
                continue; // armed again meanwhile: wait for the new deadline
            if (!stop.stop_requested() && armed_ == seen)
                due_.store(true, std::memory_order_relaxed);
        }
    }

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::chrono::steady_clock::time_point deadline_{};
    quint64 armed_ = 0;
    std::atomic<bool> due_{true};
    std::jthread thread_;
};

struct Clock
{
    QElapsedTimer timer;
    qint64 lastPassEndNs = 0;
    YieldStats stats;
    SliceTimer slice;
    Clock() { timer.start(); }

    void passEnded(qint64 nowNs)
    {
        lastPassEndNs = nowNs;
        slice.Arm(std::chrono::steady_clock::now() + std::chrono::nanoseconds(kSliceNs));
    }
};

Clock &clock()
{
    static Clock c;
    return c;
}

int yieldDepth = 0;

struct YieldScope
{
    YieldScope() { ++yieldDepth; }
    ~YieldScope() { --yieldDepth; }
    YieldScope(const YieldScope &) = delete;
    YieldScope &operator=(const YieldScope &) = delete;
};
} // namespace

bool InsideYield()
{
    return yieldDepth > 0;
}

void SetYieldHook(YieldHook h)
{
    hook() = std::move(h);
}

void DoEvents(bool force)
{
    Clock &c = clock();
    ++c.stats.calls;
    const YieldScope inside;
    if (hook())
        hook()();
    if (!force && !c.slice.Due())
        return;
    const qint64 now = c.timer.nsecsElapsed();
    const qint64 gap = now - c.lastPassEndNs;
    if (c.stats.passes > 0)
        c.stats.maxGapSeconds = std::max(c.stats.maxGapSeconds, gap / 1e9);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const qint64 end = c.timer.nsecsElapsed();
    c.passEnded(end);
    ++c.stats.passes;
    c.stats.passSeconds += (end - now) / 1e9;
}

bool RunServingEvents(const std::function<void(std::stop_token)> &work,
                      const std::function<bool()> &abandon)
{
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
    std::exception_ptr error;
    {
        std::jthread worker([&](std::stop_token stop) {
            try {
                work(stop);
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard lock(mutex);
                done = true;
            }
            ended.notify_one();
        });
        // One yield before the first wait, so that every run has one (tests act there).
        for (;;) {
            DoEvents();
            if (abandon()) {
                abandoned = true;
                worker.request_stop();
                break;
            }
            std::unique_lock lock(mutex);
            if (ended.wait_for(lock, std::chrono::milliseconds(4), [&] { return done; }))
                break;
        }
    } // joins the worker
    if (error)
        std::rethrow_exception(error);
    return !abandoned;
}

bool YieldDue()
{
    return clock().slice.Due();
}

YieldStats GetYieldStats()
{
    return clock().stats;
}

void ResetYieldStats()
{
    Clock &c = clock();
    c.stats = YieldStats{};
    c.passEnded(c.timer.nsecsElapsed());
}

} // namespace platform
