#pragma once
// The questions-and-answers page of the data area (template 157): the Ask
// and Clear-all buttons, five filters and one entry per shown question in a
// CQAWndDlg. The rules live in QABoard; this window draws what the board
// holds, runs the question dialog and the participant picker, and opens the
// context menu (226) on an entry.

#include "CDialogBase.h"
#include "CEvaLayout.h"
#include "CSignal.h"
#include "QABoard.h"

#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CQAWnd;
class CQAWndDlg;
class CQuestionDlg;
class IQAOutbox;
class QMenu;

class CAnswerQuestDlg : public CDialogBase, public CSignalReceiver
{
    Q_OBJECT
public:
    static constexpr int IDD = 157;
    static constexpr int IDR_QA_MENU = 226;
    enum : int {
        IDC_ASK = 1069,
        IDC_CLEAR_ALL = 1197,
    };
    // Pictures of type "RCPNG": entry background, hovered, header, question, answer.
    static constexpr int kFirstPicture = 50000;
    static constexpr int kLineHeight = 20;

    // outbox is borrowed; it must outlive the page.
    CAnswerQuestDlg(IQAOutbox* outbox, int productType, QWidget* parent = nullptr);
    ~CAnswerQuestDlg() override;

    // Runs the question dialog; DoModal unless a test or host sets its own.
    using DialogRunner = std::function<int(CQuestionDlg&)>;
    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // Picks a participant for "assign answerer": the chosen meeting user id,
    // 0 for none. Without one the menu item stays grey.
    void SetUserPicker(std::function<uint32_t()> picker) { m_pickUser = std::move(picker); }

    void SetLocalUser(uint32_t userId, const std::string& nameUtf8) { m_board.SetLocalUser(userId, nameUtf8); }
    void SetMeetingId(const std::string& meetingId) { m_board.SetMeetingId(meetingId); }
    // At join: the product type chooses the presentation.
    void SetProductType(int productType);

    // --- what the data area forwards ---
    void ApplyLanguage() override;
    // Whether the board took the question (QABoard).
    bool AddQuestion(const AMFVariant& question);
    bool AddReceivedQuestion(const AMFVariant& question);
    void AddQuestionAndAnswer(const AMFVariant& question, const AMFVariant& answer);
    void AddAnswer(const AMFVariant& answer);
    void LoadQAList(const AMFVariant& list);
    void OnVoiceResponse(const AMFVariant& record);
    void OnAssignUser(const AMFVariant& assignment);
    void SetPublished(int questionId, bool published);
    void ClearQA(uint32_t questionId);
    void SetQARights(bool mayOperate, bool mayAnswer);
    void SetChairmanMode(bool on);
    void OnControlStatusChanged(int status);

    // --- what the user does (public for the tests and the test host) ---
    // The context menu of the entry showing that question, prepared and not
    // shown; false when no entry shows it.
    bool PrepareMenu(uint32_t questionId);
    void OnMenuCommand(int command);
    void OnAsk();
    void OnClearAll();
    void OnFilter(int filter);

    const QABoard& Board() const { return m_board; }
    QMenu* ContextMenu() const { return m_pMenu; }
    CQAWndDlg* Container() const { return m_pContainer.get(); }
    // The entry showing that question, null when none.
    CQAWnd* Entry(uint32_t questionId) const;
    size_t EntryCount() const { return m_entries.size(); }

    CSignal1<std::string> m_sigAskQuestion;

protected:
    bool OnInitDialog() override;
    void OnSize(int type, int cx, int cy) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void OnEntryRightClick(QWidget* entry);
    // Brings the entries and the buttons in line with the board.
    void Sync();
    void SyncLines(CQAWnd& entry, const QAViewItem& item);
    void SyncMenu();
    void RemoveEntries(bool all);
    void Layout();
    int RunDialog(CQuestionDlg& dialog);
    const QImage* Picture(int id) const;

    QABoard m_board;
    CEvaLayout m_layout;
    std::unique_ptr<CQAWndDlg> m_pContainer;
    // The shown entries in the container's order, by question id.
    std::vector<std::pair<uint32_t, std::unique_ptr<CQAWnd>>> m_entries;
    QMenu* m_pMenu = nullptr;
    std::array<QImage, 5> m_pictures;
    DialogRunner m_runDialog;
    std::function<uint32_t()> m_pickUser;
};
