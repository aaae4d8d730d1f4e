#pragma once

#include "GatewayClientParser.h"
#include "GatewayPicture.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A public RFB server (RFC 6143: versions 3.3, 3.7 and 3.8, security None) on
// 127.0.0.1 over a viewer-side picture, for tests with public clients. It answers
// FramebufferUpdateRequest in the client's true-colour format with Raw or Tight
// through libQuenro, DesktopSize when the picture's size changes and RichCursor
// when the cursor changes. Input goes to the handler only when enabled.
class CRfbGateway {
public:
    using InputHandler = std::function<void(const GatewayClientMessage& message)>;

    CRfbGateway();
    ~CRfbGateway();
    CRfbGateway(const CRfbGateway&) = delete;
    CRfbGateway& operator=(const CRfbGateway&) = delete;

    // Listens on an ephemeral loopback port; the port, or 0 on failure.
    std::uint16_t Start();
    void Stop();

    GatewayPicture& Picture() { return m_picture; }
    void SetName(const std::string& name) { m_name = name; }
    void SetInput(InputHandler handler, bool enabled);
    int ClientsServed() const { return m_nClients; }

private:
    class Client;

    void AcceptLoop();

    int m_nListen = -1;
    std::atomic<bool> m_bQuit {false};
    std::thread m_acceptThread;
    std::mutex m_clientsMutex;
    std::vector<std::thread> m_clientThreads;
    GatewayPicture m_picture;
    std::string m_name = "Tessaly share";
    std::mutex m_inputMutex;
    InputHandler m_input;
    bool m_bInputEnabled = false;
    std::atomic<int> m_nClients {0};
};
