#pragma once
// Widgets tests need one QApplication (offscreen platform, set by the test runner).

#include <QApplication>

inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "shell_app_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed, like the other test programs' application: fonts that
    // static objects still hold would outlive a static one and leak Qt's
    // font engines at exit.
    new QApplication(argc, argv);
}
