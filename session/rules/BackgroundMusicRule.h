#pragma once
// When the chairman's background-music state goes to the bus. Every client
// plays each "playBKMusic" item it receives, the chairman's own coming back
// too; publishing a value again that was just published or received would
// bounce between client and server without end, so only a change goes out.

#include <optional>

class BackgroundMusicRule
{
public:
    // A value that arrived on the bus.
    void Received(bool on) { m_last = on; }
    // Whether the chairman publishes `on`; remembered as published when so.
    bool ShouldPublish(bool on, bool chairman);

private:
    std::optional<bool> m_last;
};
