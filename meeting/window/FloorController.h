#pragma once
// The window's side of the floor, control and operate requests: the local
// participant's requests and the chairman's commands (top bar and user list
// intents, sent through the window's server door), the request machines'
// transitions turned into media, bars, lists and the whiteboard, and the
// sharing announcement ("StartAppShare"). The machines and the meeting's
// state stay the session's; this class acts on them for the window.

#include "AMFVariant.h"
#include "CSignal.h"
#include "IRequestListener.h"

#include <cstdint>

class CMeetingMainDlg;

class FloorController : public IRequestListener, public CSignalReceiver
{
public:
    explicit FloorController(CMeetingMainDlg& window);

    // The top bar's speak and control buttons (wiring rows 17 and 19) and the
    // operate request: a request, or its withdrawal while one stands.
    void SendSpeakRequest();
    void SendControlRequest();
    void SendOperateRequest();
    // The chairman makes room on the floor, or takes control back (user list
    // rows 28 and 29, the chair's hand-over).
    void DropOldestSpeaker();
    void RevokeControl();

    // "StartAppShare" published and deleted.
    void OnStartAppShareItem(AMFVariant& item);
    void OnStartAppShareDeleted(AMFVariant& item);
    void OnAppShareAnnounced(const AMFVariant& body);
    void OnAppShareWithdrawn();

    // IRequestListener: the machines' transitions turned into media and panels.
    void OnFloorChanged(uint32_t userId, int oldStatus, int newStatus) override;
    void OnControlChanged(uint32_t userId, int oldStatus, int newStatus) override;
    void OnOperateChanged(uint32_t userId, int oldStatus, int newStatus) override;
    void OnSpeakerCountChanged(int count) override;

private:
    CMeetingMainDlg& m_window;
};
