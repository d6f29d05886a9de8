/*
 * Routes SIGTERM and SIGINT to an orderly stop. The handler only writes the signal number as one
 * byte into a non-blocking pipe. A QSocketNotifier on the pipe's read end, made by
 * shutdownOnSignals in the event-loop thread, reads that byte, runs the preparation, stops the
 * engine and quits the loop. Until deferShutdownSignals runs, or when the pipe could not be made,
 * the handler restores the default action and raises the signal again.
 */
#include "shutdown_signals.h"

#include "sip_core.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int wakePipe[2] = {-1, -1};
std::atomic<bool> deferred{false};
bool watched = false;
std::function<void()> preparation;

extern "C" void onShutdownSignal(int signalNumber)
{
    // Resetting to SIG_DFL first makes the raised signal take its default action instead of coming
    // back into this handler.
    if (!deferred || wakePipe[1] == -1) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    const auto byte = static_cast<unsigned char>(signalNumber);
    // With O_NONBLOCK a full pipe drops the byte rather than blocking inside the handler.
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

void installShutdownSignals()
{
    // The pipe is made once and reused by later calls; if pipe2 fails, no handler is installed and
    // the signals keep their default action.
    if (wakePipe[0] == -1 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    setHandler(onShutdownSignal);
}

void restoreDefaultSignals()
{
    setHandler(SIG_DFL);
}

void deferShutdownSignals()
{
    deferred = true;
}

void setShutdownPreparation(std::function<void()> prepare)
{
    preparation = std::move(prepare);
}

void shutdownOnSignals()
{
    if (wakePipe[0] == -1 || watched) {
        return;
    }
    auto* notifier =
        new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        unsigned char signalNumber = 0;
        if (read(wakePipe[0], &signalNumber, 1) == 1) {
            // Disabling the notifier keeps a second signal from starting the shutdown again.
            notifier->setEnabled(false);
            if (preparation)
                preparation();
            linphoneUninit(signalNumber);
            QCoreApplication::exit(0);
        }
    });
    watched = true;
}
