#include "platform/TermSignals.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
int wakeFds[2] = {-1, -1};

extern "C" void onTermSignal(int)
{
    // Only what is safe in a signal handler: one byte to the event loop.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
}
} // namespace

void CloseOnTermSignals(QWidget *target)
{
    if (wakeFds[0] < 0 && ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakeFds[0] = wakeFds[1] = -1;
        return; // without the pipe the signals keep their default effect
    }
    auto *notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, target);
    QObject::connect(notifier, &QSocketNotifier::activated, target,
                     [notifier, window = QPointer<QWidget>(target)] {
                         char buf[16];
                         while (::read(wakeFds[0], buf, sizeof buf) > 0) {
                         }
                         notifier->setEnabled(false);
                         if (window)
                             window->close();
                     });

    struct sigaction sa = {};
    sa.sa_handler = onTermSignal;
    sigemptyset(&sa.sa_mask);
    // The handler is taken back after one signal: a second one ends the process.
    sa.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

} // namespace platform
