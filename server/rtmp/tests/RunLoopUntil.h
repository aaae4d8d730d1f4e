#pragma once
// Runs the current thread's event loop until done() holds or the limit
// passes; false on time-out. For tests of the server's own loop.

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

inline bool RunLoopUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    check.start(1);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
}
