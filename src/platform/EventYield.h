#pragma once

#include <functional>
#include <stop_token>

namespace platform {

// Lets pending window events run during long work. Passing through the event
// loop costs far more than one scanned entry, so a call returns at once unless
// about 15 ms of work have passed since the last pass; forceful calls always
// pass. Long work calls this after every item: a call that does not pass reads
// a flag, not the clock. Only the window's thread calls it.
void DoEvents(bool force = false);

// True when the next DoEvents() would pass through the event loop: long work
// refreshes what it shows (a progress count) only then, not per item.
bool YieldDue();

// True while long work is yielding (inside DoEvents, its hook included): a
// change that would pull nodes or rows from under that work waits until it is
// over.
bool InsideYield();

// Runs `work` on a thread of its own while this (the window's) thread keeps
// serving events through DoEvents, and returns when the work is done. When
// `abandon` answers true after a pass (the window is closing), the work is
// asked to stop through its token and the call returns as soon as it has
// ended; the result is then false. The work must not touch widgets. An
// exception thrown by the work is thrown again here.
bool RunServingEvents(const std::function<void(std::stop_token)> &work,
                      const std::function<bool()> &abandon);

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
