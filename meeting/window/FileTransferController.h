#pragma once
// The window's side of the shared-files page: it owns the page and gives it
// the meeting's hooks (the transfer worker, the transfer table, the web
// service, the door), and turns the worker's failed downloads into a mark on
// the page's row. The data area shows the page in its file slot.

#include "CSignalReceiver.h"

#include <memory>

class CFiletransferDlg;

class FileTransferController : public CSignalReceiver
{
public:
    FileTransferController();
    ~FileTransferController() override;

    CFiletransferDlg* Page() const { return m_pPage.get(); }

private:
    void OnDownloadFailed(int id);

    std::unique_ptr<CFiletransferDlg> m_pPage;
    bool m_bListening = false;
};
