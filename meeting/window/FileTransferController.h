#pragma once
// The window's side of the shared-files page: it owns the page and gives it
// the meeting's hooks (the transfer worker, the transfer table, the web
// service, the door), and turns the worker's failed downloads into a mark on
// the page's row. The data area shows the page in its file slot.

#include "AMFVariant.h"
#include "CSignalReceiver.h"
#include "SharedFileAnnouncers.h"

#include <memory>
#include <set>
#include <string>

class CFiletransferDlg;
class ServerDoor;

class FileTransferController : public CSignalReceiver
{
public:
    // A withdrawn file is announced through the window's door.
    explicit FileTransferController(ServerDoor& door);
    ~FileTransferController() override;

    CFiletransferDlg* Page() const { return m_pPage.get(); }

    // "ClientFunc_AddNewFile": the file joins the list, its sender noted.
    void OnAddNewFile(const AMFVariant& invoke);
    // "ClientFunc_DelNewFile": the file leaves the list when its sender may
    // withdraw it (its announcer or the chairman); anyone else is ignored.
    void OnDelNewFile(const AMFVariant& invoke, uint32_t chairman);

    // Whether the sharer deleted this upload's row while it ran; asked once,
    // when the upload ends.
    bool TakeStoppedUpload(int transferId);
    // A stopped upload the server had whole already: deleted there, and
    // never offered to anybody.
    void WithdrawStoppedUpload(const AMFVariant& file);

private:
    void OnDownloadFailed(int id);
    void OnDownloadFinished(int id, std::string name);
    void OnDownloadProgress(int id, int bytes);

    std::unique_ptr<CFiletransferDlg> m_pPage;
    SharedFileAnnouncers m_announcers;
    bool m_bListening = false;
    std::set<int> m_stoppedUploads;
};
