#pragma once

#include "WebEngineTestApplication.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

// A test program's WebEngine application, ended after its last test while the
// program is still whole. Left to the exit handlers, the engine's shut-down
// ran after Qt's lazily made globals were gone and could crash the program
// after every test had passed.
class WebEngineTestEnvironment : public ::testing::Environment {
public:
    // Makes the application once; call from SetUpTestSuite or a test.
    static void Ensure() {
        if (EnsureWebEngineTestApplication()) ::testing::AddGlobalTestEnvironment(new WebEngineTestEnvironment);
    }

    void TearDown() override {
        // Pages and views the tests let go with deleteLater go first, then
        // the application and with it the engine's default profile.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete QCoreApplication::instance();
    }
};
