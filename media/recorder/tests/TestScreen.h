#pragma once
// A private Xvfb that the code under test reaches through DISPLAY, and the
// test's own connection to arrange what it shows.

#include "XvfbScreen.h"
#include "XvfbServer.h"

#include <cstdlib>

struct TestScreen {
    bool Start(int width, int height, int depth)
    {
        if (!server.Start(width, height, depth))
            return false;
        setenv("DISPLAY", server.Name().c_str(), 1);
        return screen.Open(server.Name());
    }
    XvfbServer server;
    XvfbScreen screen;
};
