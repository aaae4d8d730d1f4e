/*
 * Carries bytes between a share host and a viewer core on the calling thread, parking the core's
 * answers in outbox until they are handed to the host.
 */
#include "ConnectedViewer.h"

#include <thread>

ConnectedViewer::ConnectedViewer(IShareHost* host, int id)
    : host(host)
    , id(id)
    , core([this](const unsigned char* b, std::size_t n) { outbox.append(reinterpret_cast<const char*>(b), n); })
{
}

bool ConnectedViewer::Pump()
{
    const std::string in = fake.TakeStream();
    if (!in.empty())
        core.Feed(reinterpret_cast<const unsigned char*>(in.data()), in.size());
    if (outbox.empty())
        return !in.empty();
    const std::string out = std::move(outbox);
    // A moved-from string has unspecified content, so without the clear old answers could be sent
    // again on the next pump.
    outbox.clear();
    host->OnViewerData(id, out.data(), int(out.size()));
    return true;
}

bool ConnectedViewer::PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        Pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}
