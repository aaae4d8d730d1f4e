#pragma once
// The recorded-meeting page of the data area: the meeting's recordings with
// a "start" link each, and the player page of one of them. The chairman's
// start and stop leave as intents (the owner publishes or deletes the bus
// item "VODPlayerMsg" and asks the web service for the list); every page,
// the chairman's too, follows PlayRecord. The rules are VodPlayerRules'.

#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "CSignalReceiver.h"
#include "VodPlayerRules.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

class AMFVariant;
class CListCtrlEx;

class CVodDlg : public CDialogBase, public CSignalReceiver, private IVodPlayerSink
{
    Q_OBJECT
public:
    static constexpr int IDD = 245;
    enum : int {
        IDC_PLAYER = 1014,
        IDC_REFRESH = 1069,
        IDC_STOP = 1071,
        IDC_RECORDS = 1266,
    };

    // webBaseUrl: scheme, host and port without a trailing "/"; meetingId as
    // the meeting address gives it.
    CVodDlg(std::string webBaseUrl, std::string meetingId, QWidget* parent = nullptr);
    ~CVodDlg() override;

    // The reply of "GetMeetingRecord" ("result"), on success.
    void SetRecordList(const AMFVariant& rows);
    // The request failed: Refresh works again.
    void OnRecordListFailed();
    // Asks for the list again, as the Refresh button does.
    void Refresh();
    // The bus item's body, or 0 when it is gone.
    void PlayRecord(int recordId);
    // Only the chairman starts and stops: set here, or read from
    // m_isChairman (when given) at every start click and play.
    void SetChairman(bool chairman);
    std::function<bool()> m_isChairman;

    void ApplyLanguage() override;

    bool IsPlaying() const { return m_bPlaying; }
    // The address the player was last sent to ("" before the first play).
    const QString& PlayerAddress() const { return m_strPlayerUrl; }
    CListCtrlEx* RecordList() const;

    // Intents: ask for the list; publish "VODPlayerMsg" with the record id;
    // delete it.
    CSignal0 m_sigRequestList;
    CSignal1<int> m_sigPublishPlayer;
    CSignal0 m_sigDeletePlayer;

    // The web session's cookie (its value read at each play: the session
    // opens with the join), which the browser control's own cookie store is
    // given before it loads the player: the server shows a meeting's
    // recordings only to its participants.
    void SetSessionCookie(const QByteArray& name, std::function<QByteArray()> value);

    // Shows an address in the player area. By default a browser control made
    // inside the area at the first call, with the session cookie; tests and
    // builds without a browser engine replace it.
    std::function<void(QWidget* area, const QString& url)> m_navigate;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    // IVodPlayerSink
    void RequestRecordList() override;
    void PublishPlayerItem(int recordId) override;
    void DeletePlayerItem() override;
    void Navigate(const std::string& url) override;
    void ApplyLayout(bool playing) override;
    void EnableRefresh(bool enabled) override;
    void EnableStop(bool enabled) override;

    void FillList();
    // The rules learn from the meeting who holds the chair, when it says.
    void AskWhoHoldsTheChair();
    void SetColumnWidths();

    VodPlayerRules m_rules;
    CEvaLayout m_Layout;
    CEva m_LayoutTable;
    bool m_bPlaying = false;
    QString m_strPlayerUrl;
    QByteArray m_cookieName;
    std::function<QByteArray()> m_cookieValue;
};
