#pragma once
// The window's side of sharing: it owns the sharing page, runs the chooser
// and the region frame when the page asks for a share, starts and stops the
// media client's host or capture, announces a running share ("StartAppShare")
// once the media client reports it running, and withdraws it when the share
// stops, whether by the user or by itself. The window forwards the page's
// toggle, the sink's share events (posted to the UI thread) and the share
// items to it; everything here runs on the UI thread.

#include "AMFVariant.h"
#include "CSignalReceiver.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CAppShareAreaDlg;
class CCapDlg;
class CDataDlg;
class CRtmpClient;
class QWidget;
class ServerDoor;

class ShareController : public CSignalReceiver
{
public:
    // What the controller reads of the meeting.
    struct Meeting
    {
        std::function<uint32_t()> localUserId;
        std::function<int()> controlStatus;      // the local user's; 1 holds the control right
        std::function<std::string()> sharingHost; // "VNCServerIP" of the configuration
        std::function<std::string()> sharingPort; // "VNCPort"
        std::function<std::string()> meetingId;   // meeting property "m_meetingid"
    };
    // The chooser's outcome: false when cancelled.
    struct Choice
    {
        int kind = 0; // 0 a window or the desktop as a stream, 1 through the host, 2 a region
        uint32_t window = 0;
        QString name;
    };
    using Chooser = std::function<bool(Choice& choice)>;
    // Runs the participant picker: the picked id, or 0.
    using UserPicker = std::function<uint32_t(QWidget* owner)>;

    // `client` may be null (nothing is asked of it then); `owner` parents the
    // chooser and the region frame.
    ShareController(CRtmpClient* client, ServerDoor& door, Meeting meeting, QWidget* owner);
    ~ShareController() override;

    // The sharing page, made here.
    CAppShareAreaDlg* Page() const { return m_pPage.get(); }
    // Creates the page as a child of the area and sets it into its slot,
    // before the area is created.
    void Attach(CDataDlg& area);
    // Tests replace the dialogs.
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    void SetUserPicker(UserPicker picker);

    // The page's share button and the window's command.
    void ToggleAppShare(bool start);
    // The media client reports the share running: the host started (1), or
    // the capture can be read (0, the desktop stream is published first).
    void OnHostStarted();
    void OnCaptureConnected();
    void PublishAppShareStart(int shareType);
    // Starting failed, or a running share stopped by itself.
    void OnAppShareStopped();

    // A "StartAppShare" item that the meeting's rules accepted is watched
    // only when it is another participant's announcement of its own share.
    bool AcceptsAnnouncement(const AMFVariant& item) const;

    bool m_bAppShareActive = false;
    int m_nShareType = 0;
    bool m_bAnnounced = false; // the own "StartAppShare" is out
    std::unique_ptr<CCapDlg> m_pCapFrame;

private:
    void OnRemoteControl(uint32_t userId, bool locked);
    void StopOwnShare();
    std::string DesktopStreamName() const;

    CRtmpClient* m_pClient;
    ServerDoor& m_door;
    Meeting m_meeting;
    QWidget* m_pOwner;
    std::unique_ptr<CAppShareAreaDlg> m_pPage;
    Chooser m_chooser;
};
