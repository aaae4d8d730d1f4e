/*
 * Links the data area's pages with the server. An installed maker builds the pages and receives
 * this controller and a callback for shared addresses, so what the user does in a page comes back
 * here and leaves through the server door. Several methods first pack their values into an AMF
 * object whose keys form the message.
 */
#include "DataAreaController.h"

#include "CDataDlg.h"
#include "CMeetingApp.h"
#include "ServerDoor.h"

#include <QWidget>

namespace {

DataAreaController::PageMaker& Maker()
{
    // One maker serves all controllers; being a local static, it is constructed on first use,
    // whatever the order of other static objects.
    static DataAreaController::PageMaker maker;
    return maker;
}

} // namespace

void DataAreaController::SetPageMaker(PageMaker maker)
{
    Maker() = std::move(maker);
}

DataAreaController::DataAreaController(ServerDoor& door)
    : m_door(door)
{
}

DataAreaController::~DataAreaController() = default;

void DataAreaController::MakePages(CDataDlg& area, const QString& webBaseUrl)
{
    // SetPageMaker has to run first: without a maker the area is given no pages.
    if (!Maker())
        return;
    // The callback and the reference passed to the maker both point at this controller, so the
    // pages must not use them after it is gone.
    m_pages = Maker()(webBaseUrl, *this, [this](const QString& address) { PublishWebPage(address); });
    area.SetWhiteboardPage(m_pages.whiteboard.get(), m_pages.whiteboardCalls);
    area.SetShareIEPage(m_pages.shareIE.get(), m_pages.shareIECalls);
}

bool DataAreaController::MayShareWebPage(bool replayed, uint32_t senderId, uint32_t chairmanId, int senderControlStatus)
{
    // A chairman id of 0 matches nobody: sender 0 with chairman 0 is refused unless the item is
    // replayed or the control status is 1.
    return replayed || senderControlStatus == 1 || (chairmanId != 0 && senderId == chairmanId);
}

void DataAreaController::DeleteDocument(int fileId, int pageCount)
{
    AMFVariant id(fileId);
    theApp.CallWebServiceBase2(0, "Meeting", "DeleteUploadFile", id);
    AMFVariant change = AMFVariant::MakeObject();
    change["eventType"] = "docRemove";
    change["m_FileID"] = fileId;
    change["m_PageCount"] = pageCount;
    m_door.SendWhiteboardChange(change);
}

void DataAreaController::PublishWebPage(const QString& address)
{
    // The sharer is the item's associated user, as the receivers read it.
    m_door.ShareWebPage(theApp.GetLocalUserID(), address.toStdString());
}

void DataAreaController::PublishPage(const AMFVariant& document)
{
    // Just the file id and current page number are copied; the document's other fields are not
    // sent.
    AMFVariant body = AMFVariant::MakeObject();
    body["m_FileID"] = document["m_FileID"];
    body["m_curPageNum"] = document["m_curPageNum"];
    m_door.ShowWhiteboardPage(body);
}

void DataAreaController::PublishZoom(unsigned int zoomType, double zoomValue)
{
    // The zoom is followed only under chairman control.
    if (theApp.m_nChairmanMode != 1)
        return;
    AMFVariant body = AMFVariant::MakeObject();
    body["ZoomType"] = zoomType;
    body["ZoomValue"] = zoomValue;
    m_door.PublishZoom(body);
}

void DataAreaController::SendChange(const AMFVariant& record)
{
    m_door.SendWhiteboardChange(record);
}

void DataAreaController::SendLaser(const AMFVariant& value)
{
    m_door.RelayLaserPointer(value);
}

void DataAreaController::PublishMediaState(unsigned int targetUserId, const std::string& type, double position,
                                           bool justJoined)
{
    AMFVariant body = AMFVariant::MakeObject();
    body["type"] = type;
    body["pos"] = position;
    body["justUserIn"] = justJoined;
    m_door.PublishMediaState(targetUserId, theApp.GetLocalUserID(), body);
}

void DataAreaController::SendScroll(double x, double y)
{
    m_door.RelayWhiteboardScroll(x, y);
}

void DataAreaController::PublishStep(int direction, int index)
{
    AMFVariant body = AMFVariant::MakeObject();
    body["dir"] = direction;
    body["idx"] = index;
    m_door.PublishStep(body);
}

void DataAreaController::SetScreenshotTool(std::function<bool()> allowed, std::function<void()> run)
{
    // The hook comes with the pages, so MakePages must run first; a tool set before that is
    // dropped, not kept for later.
    if (m_pages.setScreenshotTool)
        m_pages.setScreenshotTool(std::move(allowed), std::move(run));
}
