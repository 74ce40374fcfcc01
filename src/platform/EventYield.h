#pragma once

#include <functional>

namespace platform {

// Lets pending window events run during long work. Passing through the event
// loop costs far more than one scanned entry, so a call returns at once unless
// about 15 ms of work have passed since the last pass; forceful calls always
// pass. Long work calls this after every item.
void DoEvents(bool force = false);

// True when the next DoEvents() would pass through the event loop: long work
// refreshes what it shows (a progress count) only then, not per item.
bool YieldDue();

// True while long work is yielding (inside DoEvents, its hook included): a
// change that would pull nodes or rows from under that work waits until it is
// over.
bool InsideYield();

// Tests hook every call (time-sliced or not) to act "during a yield".
using YieldHook = std::function<void()>;
void SetYieldHook(YieldHook hook);

// Pass-through statistics, for benchmarks.
struct YieldStats
{
    long long calls = 0;
    long long passes = 0;
    double passSeconds = 0;   // time spent inside the event loop
    double maxGapSeconds = 0; // longest stretch of work between two passes
};
YieldStats GetYieldStats();
void ResetYieldStats();

} // namespace platform
