#pragma once
// The data area of the meeting window (template 132): the tab container of
// the nine feature pages and the one doorway through which the window reaches
// them. A page slot without a page gets no tab and its forwarders do nothing;
// the pages other issues build are set into their slots before creation
// (SetPage) and then take their place in the tab order.

#include "AMFVariant.h"
#include "CDialogBase.h"
#include "CEva.h"
#include "CEvaLayout.h"
#include "CSignal.h"

#include <QString>

#include <array>
#include <memory>
#include <string>

class CAppShareAreaDlg;
class CAnswerQuestDlg;
class CFiletransferDlg;
class CMeetingInforDlg;
class IMeetingCore;
class IShareIEPage;
class IWhiteboardPage;
class CTabCtrlEx;
class CTrafficMgrDlg;
class CVoteDlg;

// The page slots in the order the area creates its pages.
enum class DataPage : int {
    Whiteboard,   // CWBDialog, template 201
    FileTransfer, // CFiletransferDlg, 152
    Vote,         // CVoteDlg, 153
    AppShare,     // CAppShareAreaDlg, 202
    ShareIE,      // CShareIEDlg, 209
    QA,           // CAnswerQuestDlg, 157
    MeetingInfo,  // CMeetingInforDlg, 216
    Traffic,      // CTrafficMgrDlg, 233
    Vod,          // CVodDlg, 245
};

class CDataDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 132;
    static constexpr int kPageCount = 9;
    enum : int { IDC_DATA_TAB = 1006 };
    static constexpr int TIMER_QA_FLASH = 1;
    static constexpr int kQAFlashMs = 500;

    explicit CDataDlg(const IMeetingCore& core, QWidget* parent = nullptr);
    ~CDataDlg() override;

    // A page for a slot, borrowed (the area shows it in its window but does
    // not delete it); before Create only.
    void SetPage(DataPage slot, QWidget* page);
    // The whiteboard and shared web pages with their calls (they run on the
    // browser engine, so the program makes them and hands them in); before
    // Create only.
    void SetWhiteboardPage(QWidget* page, IWhiteboardPage* calls);
    void SetShareIEPage(QWidget* page, IShareIEPage* calls);
    QWidget* Page(DataPage slot) const { return m_pages[static_cast<size_t>(slot)]; }
    CMeetingInforDlg* MeetingInfoPage() const { return m_pMeetingInfoDlg.get(); }
    CTrafficMgrDlg* TrafficPage() const { return m_pTrafficDlg.get(); }
    CTabCtrlEx* TabControl() const;

    // --- tab primitives ---
    int FindTab(QWidget* page) const;
    void ShowTabPage(int index);
    int AddTab(QWidget* page, const QString& caption);
    void InsertTab(QWidget* page, const QString& caption, int index);
    void RemoveTab(QWidget* page);
    void SetTabTitle(QWidget* page, const QString& caption);
    int TabCount() const;
    int CurrentTab() const;
    QString TabCaption(int index) const;
    QWidget* TabPage(int index) const;

    // --- whiteboard ---
    // Calls the whiteboard movie by name; dropped while there is no whiteboard.
    void CallWhiteboard(const std::string& name, const AMFVariant& argument);
    // The name of the last whiteboard call, kept for diagnostics.
    const std::string& LastWhiteboardCall() const { return m_strLastWhiteboardCall; }
    // The movie's current page for the server recording; empty without a reply.
    AMFVariant GetWhiteboardPage();
    void SetWhiteboardTabTitle(const QString& title);

    // --- application sharing ---
    void StartAppShareViewing(const AMFVariant& share);
    void StopAppShareViewing();
    void EnableAppShareButtons(bool enable);
    void SetLocalShare(const std::string& name, int type);
    void StopAppSharing();
    void OnLocalShareStopped();
    unsigned GetAppShareHostId() const;
    void OnControlStatusChanged(int status);

    // --- chairman, files, votes ---
    void SetChairman(bool chairman);
    bool IsChairman() const { return m_bChairman; }
    void AddFileToList(const AMFVariant& file);
    void RemoveFileFromList(const AMFVariant& file);
    void EnableFileUpload(bool enable);
    void UpdateUploadProgress(int transferId);
    void OnUploadFinished(int id, const AMFVariant& file);
    void UpdateDownloadProgress(int transferId);
    // The page in the file slot; null when none.
    CFiletransferDlg* FilePage() const;
    void SetVoteGrid(const AMFVariant& votes);
    void ShowVote(const AMFVariant& vote);
    void SetVoteRights(bool operate, bool view);
    bool VoteOperateRight() const { return m_bVoteOperate; }
    void OnVoteDeleted(int voteId);
    void UpdateVoteCountdown(int remaining, int voteId, bool ended);
    // The vote page in its slot, null without one.
    CVoteDlg* VotePage() const;

    // --- questions and answers ---
    void AddQuestion(const AMFVariant& question);
    // One another participant relayed ("ClientFunc_GetQuestInfo").
    void AddReceivedQuestion(const AMFVariant& question);
    void AddAnswer(const AMFVariant& question, const AMFVariant& answer);
    void SetQuestionList(const AMFVariant& questions);
    void OnVoiceResponse(const AMFVariant& record);
    void OnAssignUser(const AMFVariant& assignment);
    void SetQARights(bool handle, bool answer);
    void SetQuestionPublished(int questionId, bool published);
    void ClearQA(int questionId);
    bool IsQATabFlashing() const { return m_bQATabFlashing; }
    // The questions page into its slot (borrowed, before Create); its ask
    // signal comes out as the area's m_sigAskQuestion.
    void SetQuestionPage(CAnswerQuestDlg* page);
    CAnswerQuestDlg* QuestionPage() const { return m_pQADlg; }
    // The questions handed to the area so far, oldest first (an array).
    const AMFVariant& Questions() const { return m_questions; }

    // --- meeting information, traffic manager, recordings ---
    // Meeting information, speaker information, schedule and name (UTF-8, as
    // the meeting properties carry them).
    void SetMeetingInfo(const std::string& meetingInfo, const std::string& speakerInfo,
                        const std::string& scheduleInfo, const std::string& meetingName);
    void ClearTrafficProcesses();
    void AddTrafficProcess(const std::string& name, uint32_t processId);
    void ShowTrafficTab();
    void HideTrafficTab();
    void SetMeetingRecords(const AMFVariant& records);
    void PlayRecord(int recordId);

    // --- shared web page ---
    // Opens only http and https addresses.
    void ShowSharedWebPage(const QString& address, unsigned sharerId);
    void CloseSharedWebPage();
    unsigned GetWebPageSharerId() const;
    // The local participant took (true) or lost the data control in a meeting
    // that shares web pages: the holder gets the page's tab to drive, added
    // behind the others without taking the selection; a holder who loses the
    // control keeps only a page someone shares, read-only.
    void OfferWebPageToDriver(bool holder);
    // The server sent the local participant's own page back: he is its sharer.
    void MarkOwnWebPage(unsigned localId);

    // --- bus items and features ---
    void FollowTabSelection(int index);
    void ReshowCurrentTab();
    void ApplyLanguage() override;
    void ApplyVoteFeature();
    void ApplyWhiteboardFeature();
    void ApplyFileTransferFeature();
    void ApplyQAFeature();
    void ApplyAppShareFeature();
    void AddVodTab();

    void Layout();

    CSignal1<int> m_sigAppShare;
    CSignal1<AMFVariant> m_sigWhiteboardDocument;
    CSignal0 m_sigUploadDocument;
    CSignal0 m_sigOperateRequest;
    // A question the user asks on the questions page (UTF-8 text).
    CSignal1<std::string> m_sigAskQuestion;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    void OnTimer(int id) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Enter and Escape end nothing here: the area is no dialog of its own.
    // A control that takes those keys (a multi-line edit) still gets them.
    void OnOK() override {}
    void OnCancel() override {}

private:
    // The meeting's features and modes the area's pages depend on.
    const IMeetingCore& m_core;

    // The whiteboard page's signals, raised again as the area's.
    void OnWhiteboardDocument(AMFVariant document);
    void OnWhiteboardUploadRequest();
    void OnWhiteboardOperateRequest();
    // The user chose a tab (not sent to the other clients).
    void OnTabSelChange(int index);
    void SelectTab(int index);
    void StopQAFlash();
    // The sharing page when its slot holds one.
    CAppShareAreaDlg* AppSharePage() const;
    void OnAppShareToggled(bool start);
    void OnAppShareRestored();

    std::array<QWidget*, kPageCount> m_pages{};
    std::unique_ptr<CMeetingInforDlg> m_pMeetingInfoDlg;
    std::unique_ptr<CTrafficMgrDlg> m_pTrafficDlg;
    CEvaLayout m_Layout;
    CEva m_Eva;
    bool m_bChairman = true;
    bool m_bQATabFlashing = false;
    bool m_bSelectingByCode = false;
    std::string m_strLastWhiteboardCall;
    IWhiteboardPage* m_pWhiteboard = nullptr;
    IShareIEPage* m_pShareIE = nullptr;
    bool m_bVoteOperate = false;
    AMFVariant m_questions = AMFVariant::MakeArray();
    CAnswerQuestDlg* m_pQADlg = nullptr;
    void OnPageAskQuestion(std::string question);
    // Keeps the question and flashes the tab while another page is shown.
    void FlashQuestions(const AMFVariant& question, bool flash);
};
