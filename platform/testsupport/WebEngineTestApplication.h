#pragma once

#include <QApplication>

#include <cstdlib>

// One application for a whole process that runs Qt WebEngine (the movie
// host, the browser control and the panels on it). WebEngine wants context
// sharing set before the application exists, and runs as root without a GPU
// here. Returns true when this call made the application.
inline bool EnsureWebEngineTestApplication() {
    static int argc = 1;
    static char name[] = "webengine_tests";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return false;
    // CTest passes these too; set them here as well so that a direct run (or a
    // runner that drops them) still starts the engine.
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS",
           "--no-sandbox --disable-gpu --disable-background-networking --disable-component-update --no-first-run", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    new QApplication(argc, argv);
    return true;
}
