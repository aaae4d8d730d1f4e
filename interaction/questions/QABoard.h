#pragma once
// The rules of the questions page without its window: the question store and
// its serial numbers, the shown questions and their line texts, the flag
// arithmetic, who sees which question, the filters, the context menu's state
// and what each command sends. CAnswerQuestDlg draws what this holds and runs
// the two dialogs; tests drive this class alone.
//
// A flag is two characters: [0] "1" answered by voice, "2" not; [1] "1"
// pushed to the guests, "2" not.

#include "AMFVariant.h"
#include "QAViewItem.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IQAOutbox;

class QABoard
{
public:
    // Commands of menu 226, in the menu's order.
    enum : int {
        ID_QA_REPLY = 32979,
        ID_QA_PUBLISH = 32980,
        ID_QA_PUSH = 32981,
        ID_QA_ASSIGN = 32982,
        ID_QA_VOICE = 32988,
        ID_QA_DELETE = 32983,
    };
    // The filter buttons.
    enum : int {
        IDC_FILTER_ALL = 1337,
        IDC_FILTER_NOANSWER = 1338,
        IDC_FILTER_NOPUBLISHED = 1169,
        IDC_FILTER_MINE = 1339,
        IDC_FILTER_VOICE = 1340,
    };

    struct MenuItem
    {
        int command = 0;
        QString text;
        bool enabled = true;
        bool checked = false;
    };

    // outbox is borrowed and may be null (nothing is sent).
    QABoard(IQAOutbox* outbox, int productType);

    void SetLocalUser(uint32_t userId, const std::string& nameUtf8);
    void SetMeetingId(const std::string& meetingId) { m_strMeetingID = meetingId; }
    int ProductType() const { return m_nProductType; }
    // At join, when the meeting properties tell it (the page exists before).
    void SetProductType(int productType) { m_nProductType = productType; }

    // --- what arrives ---
    // Both answer whether the question changed what the board shows (false
    // when it was dropped or was a copy of one shown).
    bool AddQuestion(const AMFVariant& question);
    // A question another participant relayed: one not pushed is dropped
    // unless this participant is chairman or holds the control right (the
    // asker's relay may reach everybody when the chairman holds control).
    bool AddReceivedQuestion(const AMFVariant& question);
    void AddAnswer(const AMFVariant& answer);
    // The "GetMeetingQANew" result; true the first time (the page lays out once more then).
    bool LoadQAList(const AMFVariant& list);
    void OnVoiceResponse(const AMFVariant& record);
    void OnAssignUser(const AMFVariant& assignment);
    void SetPublished(int questionId, bool published);
    void ClearQA(uint32_t questionId);
    void SetQARights(bool mayOperate, bool mayAnswer);
    void SetChairmanMode(bool on);
    void OnControlStatusChanged(int status);

    // --- what the user does ---
    // Chooses the menu's states for the question shown under that id and
    // returns whether the menu may open (false: no such question).
    bool PrepareMenu(uint32_t questionId);
    const std::vector<MenuItem>& Menu() const { return m_menu; }
    const MenuItem* FindMenuItem(int command) const;
    // A command on the question the menu was prepared for. Reply and assign
    // take their input from the dialogs the page ran: the answer's text, the
    // chosen participant. False when the command did nothing.
    bool OnCommand(int command);
    // The command is in the menu, enabled, and its question still shown.
    bool IsCommandAvailable(int command) const;
    bool Reply(const QString& answer);
    bool AssignAnswerer(uint32_t userId);
    // "<name> : question" of the selected question, for the answer dialog.
    QString SelectedPrompt() const;
    // Clear all: only with at least one question shown.
    bool ClearAll();
    void ApplyFilter(int filter);
    // Texts after a language switch: menu captions and headers keep their states.
    void ApplyLanguage();

    // --- what the page shows ---
    const std::vector<QAViewItem>& Shown() const { return m_shown; }
    const QAViewItem* FindShown(uint32_t questionId) const;
    // The store, by question id: {SerialNumber, Question, Answer}.
    const std::map<uint32_t, AMFVariant>& Store() const { return m_store; }
    int NextSerial() const { return m_nNextSerial; }
    bool ClearAllEnabled() const { return m_bChairmanMode; }
    int ControlStatus() const { return m_nControlStatus; }

    // The layout rows of the page for its product type; widths in the order
    // Ask, Clear all, all, not answered, not published, mine, voice.
    static std::vector<std::string> LayoutRows(int productType, const int (&widths)[7]);
    // The pushed form of a flag, its voice mark kept; a malformed flag reads as "22".
    static std::string PushedFlag(const std::string& flag);
    static bool IsPushed(const std::string& flag) { return flag.size() == 2 && flag[1] == '1'; }
    static bool IsVoice(const std::string& flag) { return flag.size() == 2 && flag[0] == '1'; }

private:
    void Store(const AMFVariant& message);
    void Show(const AMFVariant& question, int serial);
    void ShowAnswer(const AMFVariant& answer);
    QAViewItem* Shown(uint32_t questionId);
    AMFVariant* StoredQuestion(uint32_t questionId);
    QString Header(const QAViewItem& item, int serial) const;
    void RemoveUnpushed();
    void RemoveShown(uint32_t questionId);
    void SetMenuItemPresent(int command, bool present);
    MenuItem* MenuItemOf(int command);

    IQAOutbox* m_pOutbox;
    int m_nProductType;
    uint32_t m_nLocalUserID = 0;
    std::string m_strLocalName;
    std::string m_strMeetingID;
    std::map<uint32_t, AMFVariant> m_store;
    std::vector<QAViewItem> m_shown;
    std::vector<MenuItem> m_menu;
    uint32_t m_nSelected = 0;
    int m_nNextSerial = 1;
    bool m_bChairmanMode = false;
    bool m_bMayOperate = false;
    bool m_bMayAnswer = false;
    int m_nControlStatus = 0;
    // Consumed once: the layout after the first list, the product type 0 menu trim.
    bool m_bFirstList = true;
    bool m_bTrimMenu = true;
};
