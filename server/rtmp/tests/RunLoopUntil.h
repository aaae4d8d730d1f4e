#pragma once
// Runs the current thread's event loop until done() holds or the limit
// passes; false on time-out. For tests of the server's own loop. The answer
// is the check that ended the loop: done() may count turns, and what it reads
// may change between two calls without the loop running.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

inline bool RunLoopUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    bool met = done();
    if (met) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!met && done()) {
            met = true;
            loop.quit();
        }
    });
    check.start(1);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return met;
}
