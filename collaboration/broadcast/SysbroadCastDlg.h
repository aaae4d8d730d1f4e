#pragma once
// The system broadcast (template 212): a text every participant sees as a
// line of the public chat, sent only to those present, or, with the check
// box, kept for those who join later too. The dialog only says what to send;
// the caller hands it to the server (ServerDoor::SystemBroadcast).

#include "CDialogBase.h"

#include <functional>
#include <string>

class SysbroadCastDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 212;
    enum : int { IDC_TITLE = 1299, IDC_TO_NEW_USERS = 1300, IDC_TEXT = 1301 };
    // The text in UTF-8 and whether later joiners get it too.
    using Sender = std::function<void(const std::string& text, bool keepForLaterJoiners)>;

    explicit SysbroadCastDlg(QWidget* parent = nullptr);
    ~SysbroadCastDlg() override;

    void SetSender(Sender sender) { m_sender = std::move(sender); }
    void ApplyLanguage() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    Sender m_sender;
};
