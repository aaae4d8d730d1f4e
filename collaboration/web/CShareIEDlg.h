#pragma once
// The shared web page of the data area (template 209): an address edit, the
// open button and the browser. The participant who holds the data control
// drives it (operate): each top-level page reached is offered for sharing
// through PublishAddress. The others follow read-only: the page loads only
// what OpenPage and Navigate ask for; clicks, forms and scripts are cancelled.

#include "CDialogBase.h"
#include "IShareIEPage.h"
#include "CEva.h"
#include "CEvaLayout.h"

#include <QString>

#include <span>

class CExplorer_voteresult;

class CShareIEDlg : public CDialogBase, public IShareIEPage {
    Q_OBJECT
public:
    static constexpr int IDD = 209;
    enum : int { IDC_OPEN = 1069, IDC_URL = 1286, IDC_BROWSER = 1014 };

    explicit CShareIEDlg(QWidget* parent = nullptr);
    ~CShareIEDlg() override;

    // The rows of the panel's grid layout, in order.
    static std::span<const char* const> LayoutRows();

    // Stores the operate flag (button and edit follow it), shows the address
    // and navigates to it.
    void OpenPage(bool canOperate, const QString& url) override;
    // The address becomes the current one and the browser navigates to it.
    void Navigate(const QString& url) override;
    // Stores the operate flag and shows the current address.
    void SetOperateMode(bool canOperate) override;
    void SetSharerId(int userId) override { m_nSharerId = userId; }
    int GetSharerId() const override { return m_nSharerId; }

    const QString& GetCurrentUrl() const { return m_strCurUrl; }
    CExplorer_voteresult* Browser() const;

    // Open (button and Enter): with the operate flag, navigates to the edit's text.
    void OnOpen();

    void ApplyLanguage() override;

Q_SIGNALS:
    // The driver reached a top-level page: share it (bus item "ShareIE").
    void PublishAddress(const QString& url);

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    // The page never closes by a key; Enter in the edit opens its address.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void ApplyOperateMode();
    void RecalcLayout();
    void OnBeforeNavigate2(const QString& url, int flags, bool topLevelFrame, bool* cancel);
    void OnNewWindow3(const QString& url, int flags);
    void BrowseTo(const QString& url);

    CEvaLayout m_Layout;
    CEva m_Eva;
    bool m_bOperate = false;
    int m_nSharerId = 0;
    QString m_strCurUrl;
};
