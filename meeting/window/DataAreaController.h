#pragma once
// The window's side of the data area's whiteboard and shared web page: it
// makes the two pages (through the program's page maker, since they run on
// the browser engine), sends what the whiteboard movie hands out through the
// server door, and removes a document the list deleted. The window owns it
// through one member and keeps no state of its own for it.

#include "CSignal.h"
#include "IWhiteboardOutbox.h"

#include <QString>

#include <cstdint>

#include <functional>
#include <memory>

class CDataDlg;
class IShareIEPage;
class IWhiteboardPage;
class QWidget;
class ServerDoor;

// The pages the program's maker hands the area; either may be missing.
struct DataAreaPages
{
    std::unique_ptr<QWidget> whiteboard;
    IWhiteboardPage* whiteboardCalls = nullptr;
    std::unique_ptr<QWidget> shareIE;
    IShareIEPage* shareIECalls = nullptr;
    // Gives the whiteboard its screenshot tool (who may, and the tool).
    std::function<void(std::function<bool()> allowed, std::function<void()> run)> setScreenshotTool;
};

class DataAreaController : public IWhiteboardOutbox, public CSignalReceiver
{
public:
    // Makes the pages: the movie's base address, where the movie's outgoing
    // calls go, and what to do with an address the web page's driver reached.
    using PageMaker = std::function<DataAreaPages(const QString& webBaseUrl, IWhiteboardOutbox& outbox,
                                                  std::function<void(const QString&)> publishAddress)>;
    // The program installs its maker at start; without one (the tests of the
    // window) the area has neither page and their forwarders do nothing.
    static void SetPageMaker(PageMaker maker);

    explicit DataAreaController(ServerDoor& door);
    ~DataAreaController() override;

    // Makes the pages and hands them to the area, before the area is created.
    void MakePages(CDataDlg& area, const QString& webBaseUrl);

    // The document list deleted a document: off the web service and out of
    // the server's whiteboard ("docRemove").
    void DeleteDocument(int fileId, int pageCount);
    // The driver of the shared web page reached an address: the bus item
    // "ShareIE" to everybody.
    void PublishWebPage(const QString& address);

    // A live "ShareIE" counts only from the holder of the data control or
    // the chairman; a replayed one is trusted as the server kept it.
    static bool MayShareWebPage(bool replayed, uint32_t senderId, uint32_t chairmanId, int senderControlStatus);

    // The whiteboard's screenshot launcher ("CatchScreen", Ctrl+Alt+A); nothing without a whiteboard.
    void SetScreenshotTool(std::function<bool()> allowed, std::function<void()> run);

    // IWhiteboardOutbox
    void PublishPage(const AMFVariant& document) override;
    void PublishZoom(unsigned int zoomType, double zoomValue) override;
    void SendChange(const AMFVariant& record) override;
    void SendLaser(const AMFVariant& value) override;
    void PublishMediaState(unsigned int targetUserId, const std::string& type, double position, bool justJoined) override;
    void SendScroll(double x, double y) override;
    void PublishStep(int direction, int index) override;

private:
    ServerDoor& m_door;
    DataAreaPages m_pages;
};
