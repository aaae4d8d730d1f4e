#pragma once
// Application sharing in the media client: hosting the own share through
// libMorrel.so with the meeting server's relay as its one viewer, and viewing
// another participant's share with the viewer core, both over share links
// that a ticket from the server opens. The host runs on a thread of its own,
// which loads libMorrel.so and so receives its thread message when a share
// ends by itself; each viewing runs on a thread of its own.

#include "MediaStreams.h"

#include "AMFVariant.h"
#include "RtmpMessage.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CShareViewerCore;
class IMediaWindow;
class IShareHost;
class ShareLink;

class MediaShares {
public:
    explicit MediaShares(MediaStreams::Link link);
    ~MediaShares(); // Shutdown()
    // Ends the own share and the viewing; later requests do nothing.
    void Shutdown();
    MediaShares(const MediaShares&) = delete;
    MediaShares& operator=(const MediaShares&) = delete;

    // The answer to a ticket call (_result or _error); false for any other message.
    bool OnMessage(const RtmpMessage& message);
    // The RTMP connection ended: ticket calls under way fail.
    void OnDisconnected();

    // Host. The outcome comes as OnStartHostStatus: "NetConnection.StartHost.Success"
    // or ".Fail"; a running share that ends by itself or loses its link is
    // stopped and reported as "NetConnection.StartHost..Exception".
    void StartHost(uint32_t window, uint32_t userId, const std::string& server, int port);
    void StopHost();
    void SetFrameRate(int fps);
    void SetColorMode(bool eightBits);

    // Viewer: the share of `hostId` painted into `window` until Leave.
    void Join(uint32_t hostId, const std::string& server, uint16_t port, IMediaWindow* window);
    void Leave();
    // The window changed its size: it gets the last picture again to scale.
    void Fit(IMediaWindow* window);
    // false hands control over (the relayed payload is the viewer's lock).
    void EnableRemoteControl(bool locked);
    // Input from the view in share coordinates (clamped); sent only while
    // control is given.
    void Pointer(int x, int y, int buttonMask);
    void Key(uint32_t keysym, bool down);

    // The last viewer's picture size (the shared window's part of the host's
    // screen); 0 while nothing is shown.
    int ViewWidth() const;
    int ViewHeight() const;

    // Viewable top-level windows with a title, not this process's own, top
    // first: [{"hWnd", "Name"}].
    static AMFVariant ShareableWindows();

    static constexpr int kTicketTimeoutMs = 5000;
    static constexpr int kLinkTimeoutMs = 5000;

private:
    struct Ticket;
    struct Viewing;
    class HostLink;

    // The server's ticket for a share link, or "" (refused, no answer, no connection).
    std::string RequestTicket(int role, uint32_t hostId);
    void HostThread();
    void RunHostCommand(const std::function<void()>& command);
    void PostHostCommand(std::function<void()> command);
    bool LoadHost();
    void DoStartHost(uint32_t window, uint32_t userId, const std::string& server, int port);
    // Stops the running share; `report` the exception status when it ended by itself.
    void DoStopHost(bool report);
    void ViewerThread(std::shared_ptr<Viewing> viewing, uint32_t hostId, std::string server, uint16_t port);
    void ReportHostStatus(const std::string& code);

    MediaStreams::Link m_link;

    std::mutex m_ticketMutex;
    std::condition_variable m_ticketDone;
    std::map<double, std::shared_ptr<Ticket>> m_tickets;

    // The host thread and its commands.
    std::mutex m_hostMutex;
    std::deque<std::function<void()>> m_hostCommands;
    std::thread m_hostThread;
    std::atomic<uint32_t> m_hostThreadId {0};
    bool m_hostQuit = false;
    // The host thread's own.
    IShareHost* m_host = nullptr;
    std::unique_ptr<HostLink> m_hostLink;
    std::thread m_hostReader;
    uint64_t m_hostGeneration = 0;
    std::atomic<int> m_frameRate {0};
    std::atomic<int> m_colourBits {16};

    // The viewing, if any.
    mutable std::mutex m_viewMutex;
    std::shared_ptr<Viewing> m_viewing;
    std::thread m_viewThread;
    std::atomic<bool> m_controlGiven {false};
    std::atomic<bool> m_shutdown {false};
};
