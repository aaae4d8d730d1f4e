/*
 * Carries SIGINT and SIGTERM from the signal handler to the thread of the event loop: a byte in a
 * pipe wakes the notifier, and OnSignal empties the pipe and runs the current handler.
 */
#include "SignalExit.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignalReceived(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; a full pipe means a leave is pending already.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

SignalExit::SignalExit(QObject* parent) : QObject(parent)
{
    // Non-blocking at both ends: the signal handler must not wait on a full pipe, and the read
    // loop in OnSignal ends only because an empty pipe returns at once.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnSignal(); });
    struct sigaction action = {};
    action.sa_handler = OnSignalReceived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

SignalExit::~SignalExit()
{
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    for (int& fd : g_signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SignalExit::SetHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
}

void SignalExit::OnSignal()
{
    char bytes[16];
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_handler)
        m_handler();
    else
        QCoreApplication::exit(0);
}
