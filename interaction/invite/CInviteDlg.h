#pragma once
// The meeting's invitation link to copy (template 151), for a participant
// not started from the messenger.

#include "CDialogBase.h"

#include <QString>

#include <string>

class CInviteDlg : public CDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 151;
    enum : int {
        IDC_LINK = 1055,
        IDC_TIP = 1126,
        IDC_COPY = 1123,
        IDC_GROUP = 1124,
    };

    explicit CInviteDlg(QWidget* parent = nullptr);
    ~CInviteDlg() override;

    // Before the modal run: the web server's host (with its port) and the
    // meeting serial, both from the meeting address.
    void SetInviteLink(const std::string& host, const std::string& serial);
    QString Link() const { return m_strLink; }

    // Puts the link's selection (the whole link, as it opens) on the clipboard.
    void OnCopy();

protected:
    bool OnInitDialog() override;

private:
    QString m_strLink;
};
