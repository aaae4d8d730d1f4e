#pragma once
// What the window does with the sharing host's answers: the status of
// starting the host, and whether the desktop capture connected.

#include <QString>

#include <string>

enum class ShareHostStep {
    None,
    PublishHostShare,    // the sharing host runs: announce the share (type 1)
    PublishDesktopShare, // publish the desktop stream, then announce (type 0)
    ShareStopped,        // the local share ended; then the message, when any
};

struct ShareHostAction
{
    ShareHostStep step = ShareHostStep::None;
    const QString* message = nullptr; // language text shown without a title
};

class ShareHostStatus
{
public:
    static ShareHostAction ForStartHostStatus(const std::string& status);
    // osVersion: CMeetingApp::GetOSVersion.
    static ShareHostAction ForShareHostConnected(bool connected, int osVersion);
};
