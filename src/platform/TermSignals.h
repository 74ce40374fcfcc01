#pragma once

class QWidget;

namespace platform {

// Closes `target` the normal way when the process is asked to end (SIGTERM,
// SIGINT, SIGHUP: a logout, `kill`, Ctrl+C in a terminal), so the settings
// are saved as on any other close. A second such signal ends the process at
// once; the settings store stays whole either way.
void CloseOnTermSignals(QWidget *target);

} // namespace platform
