#pragma once
// SIGINT and SIGTERM as a leave the user confirmed: the signal handler only
// writes to a pipe; the UI thread reads it and runs the handler given here.

#include <QObject>

#include <functional>

class QSocketNotifier;

class SignalExit : public QObject
{
public:
    // Installs the handlers for SIGINT and SIGTERM; one object per process.
    explicit SignalExit(QObject* parent = nullptr);
    ~SignalExit() override;

    // What a signal does from now on (UI thread). Empty: quit the event loop.
    void SetHandler(std::function<void()> handler);

private:
    void OnSignal();

    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_handler;
};
