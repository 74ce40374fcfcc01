#include "platform/EventYield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace platform {

namespace {
constexpr qint64 kSliceNs = 15'000'000;

YieldHook &hook()
{
    static YieldHook h;
    return h;
}

struct Clock
{
    QElapsedTimer timer;
    qint64 lastPassEndNs = 0;
    YieldStats stats;
    Clock() { timer.start(); }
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
    const qint64 now = c.timer.nsecsElapsed();
    const qint64 gap = now - c.lastPassEndNs;
    if (!force && gap < kSliceNs)
        return;
    if (c.stats.passes > 0)
        c.stats.maxGapSeconds = std::max(c.stats.maxGapSeconds, gap / 1e9);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    c.lastPassEndNs = c.timer.nsecsElapsed();
    ++c.stats.passes;
    c.stats.passSeconds += (c.lastPassEndNs - now) / 1e9;
}

bool YieldDue()
{
    Clock &c = clock();
    return c.timer.nsecsElapsed() - c.lastPassEndNs >= kSliceNs;
}

YieldStats GetYieldStats()
{
    return clock().stats;
}

void ResetYieldStats()
{
    clock().stats = YieldStats{};
    clock().lastPassEndNs = clock().timer.nsecsElapsed();
}

} // namespace platform
