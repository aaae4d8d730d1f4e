#pragma once
// Where the whiteboard's movie calls that leave the program go: bus items,
// server calls and relayed calls. The window's side implements it over the
// server door; the dialog never names a server function.

#include "AMFVariant.h"

#include <string>

class IWhiteboardOutbox
{
public:
    virtual ~IWhiteboardOutbox() = default;

    // Bus item "ShowPage" {"m_FileID", "m_curPageNum"} of the document.
    virtual void PublishPage(const AMFVariant& document) = 0;
    // Bus item "ZoomInfo", only under chairman control.
    virtual void PublishZoom(unsigned int zoomType, double zoomValue) = 0;
    // "ServerFunc_WBChange" of one change record.
    virtual void SendChange(const AMFVariant& record) = 0;
    // "ClientFunc_OnLaserPenInfo" to everybody.
    virtual void SendLaser(const AMFVariant& value) = 0;
    // Bus item "SetFlashFilePlayState" to the target.
    virtual void PublishMediaState(unsigned int targetUserId, const std::string& type, double position, bool justJoined) = 0;
    // "ClientFunc_WBScroll" to everybody.
    virtual void SendScroll(double x, double y) = 0;
    // Bus item "gotoStep".
    virtual void PublishStep(int direction, int index) = 0;
};
