#pragma once
// The test binary shares one application object among its UI tests.
#include <QApplication>

inline void EnsureUiTestApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// A fixture base that makes the application before the fixture's widget members.
struct UiTestApplicationFirst {
    UiTestApplicationFirst() { EnsureUiTestApplication(); }
};
