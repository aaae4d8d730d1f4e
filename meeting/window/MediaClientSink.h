#pragma once
// The media client's event sink for the meeting window. The client calls it
// on its own thread; it only hands each event to the UI thread (see
// MediaClientSink.cpp for the order), where OnMessage turns the window's
// private messages back into the meeting's effects. The window owns one
// and binds it to the client at initialisation.

#include "WindowMessage.h"
#include "RtmpClient.h"
#include "ShareHostStatus.h"
#include "StreamStatusNotice.h"

#include <cstdint>
#include <optional>
#include <string>

class CMeetingMainDlg;

class MediaClientSink : public IRtmpClientSink
{
public:
    explicit MediaClientSink(CMeetingMainDlg& window);

    // --- the media client's thread ---
    void OnConnectStatus(AMFVariant* status, const std::string& serverAddress) override;
    void OnInvoke(AMFVariant* invoke) override;
    void OnStartHostStatus(const std::string& status) override;
    void OnAudioLevel(int level) override;
    void OnReservedValue(uint32_t value) override;
    void OnStreamStatus(uint32_t reserved, const std::string& code, int userId, int streamIndex) override;
    void OnMediaDuration(int64_t length) override;
    void OnMediaPosition(int64_t position) override;
    void OnShareHostConnected(bool connected) override;
    void OnServerValue(int value) override;
    void OnReservedTriple(uint32_t a, uint32_t b, uint32_t c) override;
    void OnReservedPair(uint32_t a, uint32_t b) override;
    void OnInitAck() override;
    void OnSessionClosed() override;
    void OnReservedEventA() override;
    void OnReservedEventB() override;
    void OnReservedQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
    void OnReservedTripleB(uint32_t a, uint32_t b, uint32_t c) override;

    // --- the UI thread ---

    // The messages the sink and the transfers post or send to the window;
    // false for any other.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void OnStreamStatusMsg(const std::string& code, int userId);
    void OnAudioLevelMsg(int level);
    void OnMediaDurationMsg(int64_t length);
    void OnMediaPositionMsg(int64_t position);
    void HandleStartHostStatus(const std::string& status);
    void HandleShareHostConnected(bool connected);
    void HandleInitAck();
    void RunShareHostAction(const ShareHostAction& action);
    std::optional<StreamParticipant> FindStreamParticipant(int userId) const;

    CMeetingMainDlg& m_window;
};
