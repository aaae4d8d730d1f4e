#pragma once

#include "CShareViewerCore.h"
#include "FakeViewer.h"
#include "IShareHost.h"

#include <chrono>
#include <functional>
#include <string>

// A viewer core connected to the host through a fake viewer. The test thread
// pumps bytes both ways, so the core's answers never run on a host thread.
struct ConnectedViewer {
    static constexpr auto kPatience = std::chrono::seconds(20);

    ConnectedViewer(IShareHost* host, int id);

    // Moves bytes both ways once; true when something moved.
    bool Pump();
    // Pumps until done() or the patience runs out.
    bool PumpUntil(const std::function<bool()>& done);

    IShareHost* host;
    int id;
    FakeViewer fake;
    std::string outbox;
    CShareViewerCore core;
};
