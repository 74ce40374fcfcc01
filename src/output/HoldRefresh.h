#pragma once

// While an output yields to the window, a refresh would empty the list under
// it: the busy flag holds refreshes off, as during a scan, and goes back to
// what it was.

#include "app/ProgramState.h"

class HoldRefresh
{
public:
    explicit HoldRefresh(ProgramState &st) : st_(st), was_(st.bBusy) { st_.bBusy = true; }
    ~HoldRefresh() { st_.bBusy = was_; }
    HoldRefresh(const HoldRefresh &) = delete;
    HoldRefresh &operator=(const HoldRefresh &) = delete;

private:
    ProgramState &st_;
    bool was_;
};
