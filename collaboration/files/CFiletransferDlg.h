#pragma once
// The shared-files page of the data area (template 152): the download list
// (files anybody shared in the meeting) and the upload list (the local
// user's own uploads), with their link cells, and the upload button. Its
// rules live in SharedFileRow and FileTransferRules; what reaches the server
// goes through the window's hooks (FileTransferHooks).

#include "CDialogBase.h"
#include "CEvaLayout.h"
#include "FileTransferHooks.h"
#include "SharedFileRow.h"

#include <vector>

class CListCtrlEx;
class QPushButton;

class CFiletransferDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 152;
    enum : int { IDC_DOWNLOAD_LIST = 1164, IDC_UPLOAD_LIST = 1165, IDC_UPLOAD = 1167 };
    static constexpr int kRowHeight = 23;
    enum DownloadColumn : int { DownName, DownSize, DownSender, DownProgress, DownLink, DownDelete };
    enum UploadColumn : int { UpName, UpSize, UpProgress, UpDelete };

    explicit CFiletransferDlg(QWidget* parent = nullptr);
    ~CFiletransferDlg() override;

    void SetHooks(FileTransferHooks hooks);
    // The hooks in use; a test host answers the dialogs through them.
    FileTransferHooks& Hooks() { return m_hooks; }

    void AddSharedFile(const AMFVariant& file);
    void RemoveSharedFile(const AMFVariant& file);
    void UpdateUploadProgress(int transferId);
    void OnUploadFinished(int transferId, const AMFVariant& file);
    void UpdateDownloadProgress(int transferId);
    // A download that finished whole: its row shows it and can be used again.
    void OnDownloadFinished(int transferId);
    // A transfer that failed: its row shows it and can be used again.
    void OnTransferFailed(int transferId);
    void SetDeleteRight(bool allowed) { m_bDeleteRight = allowed; }
    void EnableUpload(bool enable);
    void ApplyLanguage() override;

    // What the links and the button do (tests call them as clicks do).
    void Upload();
    void Download(int row);
    void DeleteShared(int row);
    void DeleteOwnUpload(int row);

    const std::vector<SharedFileRow>& Downloads() const { return m_downloads; }
    const std::vector<SharedFileRow>& Uploads() const { return m_uploads; }
    // A cell's text as shown (tests and the test host).
    QString CellText(int list, int row, int column) const;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    CListCtrlEx* DownloadList() const;
    CListCtrlEx* UploadList() const;
    void SetCell(CListCtrlEx* list, int row, int column, const QString& text);
    void AppendDownloadRow(const SharedFileRow& row);
    void AppendUploadRow(const SharedFileRow& row);
    void SetDownloadLinks(int index);
    void SetUploadLink(int index);
    // After a language switch: the link cells and the worded statuses.
    void RetextRows();
    void RemoveRow(CListCtrlEx* list, std::vector<SharedFileRow>& rows, int row);
    void SetColumnWidths();
    void RefreshUploadButton();

    CEvaLayout m_Layout;
    FileTransferHooks m_hooks;
    std::vector<SharedFileRow> m_downloads;
    std::vector<SharedFileRow> m_uploads;
    bool m_bDeleteRight = true;
    bool m_bUploadEnabled = true;
};
