#include "QABoard.h"

#include "IQAOutbox.h"
#include "LanguageTexts.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

Q_LOGGING_CATEGORY(lcQuestions, "tessaly.questions")

namespace {

// Holds the address of a caption, not a copy, so the table does not depend on the language texts
// being constructed before it, and ApplyLanguage reads whatever text is current.
struct MenuText
{
    int command;
    const QString* text;
};

// Menu 226 in its order, with the caption each command gets.
const std::array kMenuTexts = {
    MenuText{QABoard::ID_QA_REPLY, &g_QA_label_AnswerQA},  MenuText{QABoard::ID_QA_PUBLISH, &g_CM_label_dispatch},
    MenuText{QABoard::ID_QA_PUSH, &g_QA_label_Push},       MenuText{QABoard::ID_QA_ASSIGN, &g_QA_label_Choose},
    MenuText{QABoard::ID_QA_VOICE, &g_QA_label_VoiceQA},   MenuText{QABoard::ID_QA_DELETE, &g_fileTransfer_delete},
};

// Removed for good the first time a product type 0 menu opens: that product
// has no publishing, pushing, assigning or voice marks.
constexpr std::array kProductType0Removed = {QABoard::ID_QA_PUSH, QABoard::ID_QA_ASSIGN, QABoard::ID_QA_PUBLISH,
                                             QABoard::ID_QA_VOICE};

// Joins a filter button to its test. The test gets the whole store entry, so it can look at the
// answers as well as at the question.
struct FilterRow
{
    int filter;
    bool (*shows)(const AMFVariant& entry, uint32_t localUserId);
};

bool ShowsAll(const AMFVariant&, uint32_t) { return true; }
bool ShowsNotAnswered(const AMFVariant& entry, uint32_t) { return entry["Answer"].MapSize() == 0; }
bool ShowsNotPublished(const AMFVariant& entry, uint32_t) { return !entry["Question"]["m_isPublished"].AsBool(); }
// Assigning an answerer overwrites buddy_id in the store, so from then on this filter goes by the
// assigned user.
bool ShowsMine(const AMFVariant& entry, uint32_t local) { return entry["Question"]["buddy_id"].AsUInt() == local; }
bool ShowsVoice(const AMFVariant& entry, uint32_t)
{
    return QABoard::IsVoice(entry["Question"]["flag"].AsString());
}

constexpr std::array kFilters = {
    FilterRow{QABoard::IDC_FILTER_ALL, ShowsAll},
    FilterRow{QABoard::IDC_FILTER_NOANSWER, ShowsNotAnswered},
    FilterRow{QABoard::IDC_FILTER_NOPUBLISHED, ShowsNotPublished},
    FilterRow{QABoard::IDC_FILTER_MINE, ShowsMine},
    FilterRow{QABoard::IDC_FILTER_VOICE, ShowsVoice},
};

// Accepts "11", "12", "21" and "22" only. A 1 in the first place marks an answer by voice, a 1 in
// the second place a pushed question, and 2 stands for no.
bool IsFlag(const std::string& flag)
{
    return flag.size() == 2 && (flag[0] == '1' || flag[0] == '2') && (flag[1] == '1' || flag[1] == '2');
}

QString Line(const std::string& name, const std::string& message)
{
    // Both arguments go into one arg() call, which replaces the markers in a single pass. With two
    // chained calls a name containing "%2" would swallow the message.
    return QStringLiteral("<%1> : %2").arg(QString::fromStdString(name), QString::fromStdString(message));
}

// Ids come as numbers, or as decimal text in list replies.
uint32_t IdOf(const AMFVariant& value)
{
    return value.AsUInt();
}

} // namespace

QABoard::QABoard(IQAOutbox* outbox, int productType) : m_pOutbox(outbox), m_nProductType(productType)
{
    // The menu starts with all six commands; SetChairmanMode and PrepareMenu take some out later.
    // The captions are copied, which is why ApplyLanguage has to renew them.
    for (const MenuText& row : kMenuTexts)
        m_menu.push_back(MenuItem{row.command, *row.text});
}

void QABoard::SetLocalUser(uint32_t userId, const std::string& nameUtf8)
{
    m_nLocalUserID = userId;
    m_strLocalName = nameUtf8;
}

// Keeps the voice mark and sets the pushed mark: "12" becomes "11" and "22" becomes "21".
std::string QABoard::PushedFlag(const std::string& flag)
{
    return std::string(IsVoice(flag) ? "1" : "2") + "1";
}

// --- the store and the shown entries ---

AMFVariant* QABoard::StoredQuestion(uint32_t questionId)
{
    // The pointer leads into the store and is good only until that question is erased or the store
    // is cleared.
    auto it = m_store.find(questionId);
    return it == m_store.end() ? nullptr : &it->second["Question"];
}

QAViewItem* QABoard::Shown(uint32_t questionId)
{
    // The pointer leads into m_shown, so it must not be used after an entry has been added or
    // removed.
    auto it = std::find_if(m_shown.begin(), m_shown.end(), [&](const QAViewItem& v) { return v.id == questionId; });
    return it == m_shown.end() ? nullptr : &*it;
}

const QAViewItem* QABoard::FindShown(uint32_t questionId) const
{
    return const_cast<QABoard*>(this)->Shown(questionId);
}

QString QABoard::Header(const QAViewItem& item, int serial) const
{
    QString header = QString::number(serial) + QStringLiteral(" . ");
    // The header and the question take the first two lines, so more than two means at least one
    // answer. The lines must therefore be complete before this is called.
    if (m_nProductType != 1)
        return header + (item.LineCount() > 2 ? g_AQ_Label_Answered : g_AQ_Label_NoAnswer);
    header += item.pushed ? g_QA_label_Send : g_QA_label_NoSend;
    if (item.voice)
        header += QStringLiteral(" | ") + g_QA_label_VoiceQA;
    return header;
}

void QABoard::Store(const AMFVariant& message)
{
    // A message without a question_id is a question and goes in under its own id; one with a
    // question_id is an answer and is appended to that question.
    const uint32_t questionId = IdOf(message["question_id"]);
    if (questionId == 0) {
        AMFVariant entry = AMFVariant::MakeObject();
        // The serial number is used up here and nowhere else. AddQuestion relies on that when it
        // shows a question before storing it.
        entry["SerialNumber"] = m_nNextSerial++;
        entry["Question"] = message;
        entry["Answer"] = AMFVariant();
        m_store[IdOf(message["id"])] = std::move(entry);
        return;
    }
    auto it = m_store.find(questionId);
    if (it == m_store.end()) {
        qCDebug(lcQuestions) << "an answer to question" << questionId << "that is not here is dropped";
        return;
    }
    // An answered question counts as published, whether or not anybody published it from the menu.
    it->second["Question"]["m_isPublished"] = true;
    it->second["Answer"].PushToArray(message);
}

void QABoard::Show(const AMFVariant& question, int serial)
{
    QAViewItem item;
    item.id = IdOf(question["id"]);
    item.name = question["name"].AsString();
    item.message = question["message"].AsString();
    item.answererId = question["buddy_id"].AsInt();
    // A question shown again (a filter, a list) keeps what the store knows of it.
    item.published = question["m_isPublished"].AsBool();
    const std::string flag = question["flag"].AsString();
    item.pushed = IsPushed(flag);
    item.voice = IsVoice(flag);
    item.serial = serial;
    // Holds the place of the header, which is filled in last because Header looks at the number of
    // lines.
    item.lines.push_back(QString());
    item.lines.push_back(Line(item.name, item.message));
    item.lines[0] = Header(item, serial);
    m_shown.push_back(std::move(item));
}

void QABoard::ShowAnswer(const AMFVariant& answer)
{
    // A question hidden by a filter has no entry. Its answer is in the store by then and appears
    // when ApplyFilter shows the question again.
    QAViewItem* item = Shown(IdOf(answer["question_id"]));
    if (!item)
        return;
    if (m_nProductType == 1)
        item->published = true;
    item->lines.push_back(Line(answer["name"].AsString(), answer["message"].AsString()));
    item->lines[0] = Header(*item, item->serial);
}

void QABoard::RemoveShown(uint32_t questionId)
{
    std::erase_if(m_shown, [&](const QAViewItem& v) { return v.id == questionId; });
}

// --- what arrives ---

bool QABoard::AddQuestion(const AMFVariant& question)
{
    const uint32_t id = IdOf(question["id"]);
    // Id 0 cannot belong to a question: ClearQA takes it to mean all questions, and a question_id
    // of 0 is what marks a message as a question.
    if (question.Type() != VT_Object || id == 0 || IdOf(question["question_id"]) != 0) {
        qCDebug(lcQuestions) << "a question without an id of its own is dropped";
        return false;
    }
    if (AMFVariant* stored = StoredQuestion(id)) {
        // The echo of a push: the question is pushed now, and an answer by
        // voice stays marked (the voice filter must still find it). Another
        // copy of a question not pushed changes nothing.
        if (!IsPushed(question["flag"].AsString()))
            return false;
        (*stored)["flag"] = PushedFlag((*stored)["flag"].AsString());
        // The entry may be hidden by a filter; the store has been updated either way.
        if (QAViewItem* item = Shown(id)) {
            item->pushed = true;
            item->lines[0] = Header(*item, item->serial);
        }
        return true;
    }
    // Show comes before Store because Store moves the serial number on. If the next number is 4,
    // the entry and the store both get 4; in the other order the entry would say 5.
    Show(question, m_nNextSerial);
    Store(question);
    return true;
}

bool QABoard::AddReceivedQuestion(const AMFVariant& question)
{
    // A question already in the store passes even for a guest, and AddQuestion decides what its
    // new copy changes. The chairman and the holder of control receive questions that are not
    // pushed, too.
    if (!IsPushed(question["flag"].AsString()) && !m_bChairmanMode && m_nControlStatus != 1
        && !StoredQuestion(IdOf(question["id"]))) {
        qCDebug(lcQuestions) << "a question not pushed to the guests is not shown to a guest";
        return false;
    }
    return AddQuestion(question);
}

void QABoard::AddAnswer(const AMFVariant& answer)
{
    if (answer.Type() != VT_Object || IdOf(answer["question_id"]) == 0)
        return;
    // Checked before storing so that the store and the entries stay in step.
    if (!m_store.count(IdOf(answer["question_id"]))) {
        qCDebug(lcQuestions) << "an answer to a question that is not here is dropped";
        return;
    }
    Store(answer);
    ShowAnswer(answer);
}

bool QABoard::LoadQAList(const AMFVariant& list)
{
    // The list replaces everything, so the numbering starts again at 1. A reply that is not an
    // array leaves the board empty.
    ClearQA(0);
    if (list.IsArray()) {
        for (size_t i = 0; i < list.MapSize(); ++i) {
            AMFVariant message = list[i];
            if (message.Type() != VT_Object)
                continue;
            // Both ids are turned into numbers before the message is kept, since list replies may
            // carry them as text.
            message["question_id"] = message["question_id"].AsInt();
            message["id"] = message["id"].AsInt();
            if (message["question_id"].AsInt() != 0) {
                // The question must come earlier in the list than its answer, because AddAnswer
                // drops an answer whose question is not stored. This also keeps a guest from
                // getting the answers to questions held back below.
                AddAnswer(message);
                continue;
            }
            // Guests see only pushed questions; the chairman and the control holder see all.
            if (IsPushed(message["flag"].AsString()) || m_bChairmanMode || m_nControlStatus == 1)
                AddQuestion(message);
        }
    }
    // Returns the old value of m_bFirstList and clears it, so a caller can tell the first list
    // from later ones.
    return std::exchange(m_bFirstList, false);
}

void QABoard::OnVoiceResponse(const AMFVariant& record)
{
    const uint32_t id = IdOf(record["id"]);
    const std::string flag = record["flag"].AsString();
    AMFVariant* stored = StoredQuestion(id);
    // A malformed flag must not reach the store, where the voice filter and RemoveUnpushed read
    // it.
    if (!stored || !IsFlag(flag))
        return;
    (*stored)["flag"] = flag;
    if (QAViewItem* item = Shown(id)) {
        item->voice = true;
        item->lines[0] = Header(*item, item->serial);
    }
}

void QABoard::OnAssignUser(const AMFVariant& assignment)
{
    if (AMFVariant* stored = StoredQuestion(IdOf(assignment["chatid"])))
        (*stored)["buddy_id"] = std::to_string(assignment["userID"].AsUInt());
}

void QABoard::SetPublished(int questionId, bool published)
{
    if (questionId <= 0)
        return;
    if (QAViewItem* item = Shown(static_cast<uint32_t>(questionId)))
        item->published = published;
    if (AMFVariant* stored = StoredQuestion(static_cast<uint32_t>(questionId)))
        (*stored)["m_isPublished"] = published;
}

void QABoard::ClearQA(uint32_t questionId)
{
    if (questionId == 0) {
        m_store.clear();
        m_nNextSerial = 1;
        m_shown.clear();
        return;
    }
    // The other questions keep their numbers. With 1, 2 and 3 on the board, deleting 2 leaves 1
    // and 3, and the next question gets 4.
    m_store.erase(questionId);
    RemoveShown(questionId);
}

void QABoard::SetQARights(bool mayOperate, bool mayAnswer)
{
    m_bMayOperate = mayOperate;
    m_bMayAnswer = mayAnswer;
}

void QABoard::RemoveUnpushed()
{
    for (auto it = m_store.begin(); it != m_store.end();) {
        if (IsPushed(it->second["Question"]["flag"].AsString())) {
            ++it;
            continue;
        }
        // The entry goes first because the key is read through the iterator, which the erase on
        // the next line ends. erase returns the next position, so the loop does not advance by
        // itself here.
        RemoveShown(it->first);
        it = m_store.erase(it);
    }
}

void QABoard::SetChairmanMode(bool on)
{
    m_bChairmanMode = on;
    // Product type 0 loses the push command for good in PrepareMenu, so it must not be put back
    // here.
    if (m_nProductType != 0)
        SetMenuItemPresent(ID_QA_PUSH, on);
    SetMenuItemPresent(ID_QA_DELETE, on);
    if (on) {
        if (m_pOutbox)
            m_pOutbox->RequestQuestionList();
    } else if (m_nControlStatus != 1) {
        // Whoever is neither chairman nor holder of control keeps only the pushed questions.
        // OnControlStatusChanged applies the same rule from the other side, so giving up one role
        // removes nothing while the other lasts.
        RemoveUnpushed();
    }
}

void QABoard::OnControlStatusChanged(int status)
{
    m_nControlStatus = status;
    if (status == 1) {
        if (m_pOutbox)
            m_pOutbox->RequestQuestionList();
    } else if (!m_bChairmanMode) {
        RemoveUnpushed();
    }
}

// --- the menu ---

QABoard::MenuItem* QABoard::MenuItemOf(int command)
{
    auto it = std::find_if(m_menu.begin(), m_menu.end(), [&](const MenuItem& m) { return m.command == command; });
    return it == m_menu.end() ? nullptr : &*it;
}

const QABoard::MenuItem* QABoard::FindMenuItem(int command) const
{
    return const_cast<QABoard*>(this)->MenuItemOf(command);
}

void QABoard::SetMenuItemPresent(int command, bool present)
{
    if (!present) {
        std::erase_if(m_menu, [&](const MenuItem& m) { return m.command == command; });
        return;
    }
    if (MenuItemOf(command))
        return;
    MenuItem item;
    item.command = command;
    for (const MenuText& row : kMenuTexts) {
        if (row.command == command)
            item.text = *row.text;
    }
    // Push goes before assign; delete at the end.
    auto at = m_menu.end();
    if (command == ID_QA_PUSH) {
        // If the assign command is absent, find_if gives the end and push is appended.
        at = std::find_if(m_menu.begin(), m_menu.end(), [](const MenuItem& m) { return m.command == ID_QA_ASSIGN; });
    }
    m_menu.insert(at, item);
}

bool QABoard::PrepareMenu(uint32_t questionId)
{
    // Set even when the question is not shown. IsCommandAvailable then finds no entry for it, so
    // no command can act on the question selected before.
    m_nSelected = questionId;
    // The product type is tested first, so the exchange uses up the one-time mark only for product
    // type 0.
    if (m_nProductType == 0 && std::exchange(m_bTrimMenu, false)) {
        for (int command : kProductType0Removed)
            SetMenuItemPresent(command, false);
    }
    const QAViewItem* item = Shown(questionId);
    if (!item)
        return false;
    auto set = [this](int command, bool enabled, bool checked) {
        if (MenuItem* m = MenuItemOf(command)) {
            m->enabled = enabled;
            m->checked = checked;
        }
    };
    // Product type 1 goes by the two rights from SetQARights, and a question already pushed or
    // marked for voice shows a grey, checked item. Other product types set only the reply, open to
    // the chairman and the holder of control.
    if (m_nProductType == 1) {
        if (MenuItem* publish = MenuItemOf(ID_QA_PUBLISH))
            publish->text = item->published ? g_CM_label_nodispatch : g_CM_label_dispatch;
        set(ID_QA_PUBLISH, m_bMayOperate, item->published);
        set(ID_QA_VOICE, !item->voice && m_bMayOperate, item->voice);
        set(ID_QA_ASSIGN, m_bMayOperate, false);
        set(ID_QA_REPLY, m_bMayAnswer, false);
        set(ID_QA_PUSH, !item->pushed, item->pushed);
    } else {
        set(ID_QA_REPLY, m_bChairmanMode || m_nControlStatus == 1, false);
    }
    return true;
}

bool QABoard::IsCommandAvailable(int command) const
{
    const MenuItem* m = FindMenuItem(command);
    // The entry is looked up again because the question may have been cleared or filtered out
    // since the menu was prepared.
    return m && m->enabled && FindShown(m_nSelected);
}

bool QABoard::OnCommand(int command)
{
    // Only what the menu offered acts: a command that is absent or grey is
    // no way around a right.
    if (!IsCommandAvailable(command))
        return false;
    QAViewItem* item = Shown(m_nSelected);
    AMFVariant* stored = StoredQuestion(m_nSelected);
    if (!stored)
        return false;
    const MenuItem* menuItem = FindMenuItem(command);
    switch (command) {
    case ID_QA_PUBLISH:
        // Works as a switch. The store is changed before sending, so the question that goes out
        // carries the new state; the caption follows at the next PrepareMenu.
        item->published = !item->published;
        (*stored)["m_isPublished"] = item->published;
        if (m_pOutbox)
            m_pOutbox->PublishQuestion(*stored);
        return true;
    case ID_QA_PUSH:
        if (menuItem->checked)
            return false;
        // A question marked for voice goes from "12" to "11"; others get "21". If the pushed
        // question comes back to the sender, AddQuestion finds it stored and sets the same marks
        // again.
        item->pushed = true;
        (*stored)["flag"] = item->voice ? "11" : "21";
        if (m_pOutbox) {
            m_pOutbox->PushQuestion(*stored);
            m_pOutbox->SetQuestionFlag(static_cast<int>(item->id), (*stored)["flag"].AsString());
        }
        item->lines[0] = Header(*item, item->serial);
        return true;
    case ID_QA_VOICE:
        if (menuItem->checked)
            return false;
        // The mirror image of a push: "11" if the question was pushed before, otherwise "12".
        item->voice = true;
        (*stored)["flag"] = item->pushed ? "11" : "12";
        if (m_pOutbox) {
            m_pOutbox->SendVoiceResponse(static_cast<int>(item->id), (*stored)["flag"].AsString());
            m_pOutbox->SetQuestionFlag(static_cast<int>(item->id), (*stored)["flag"].AsString());
        }
        item->lines[0] = Header(*item, item->serial);
        return true;
    case ID_QA_DELETE: {
        // ClearQA destroys the entry that item points to, so the id is copied and item is not
        // touched afterwards.
        const uint32_t id = item->id;
        if (m_pOutbox) {
            m_pOutbox->ClearQuestion(static_cast<int>(id));
            m_pOutbox->SendClearQuestions(id);
        }
        ClearQA(id);
        return true;
    }
    default:
        // Reply and assign need the page's dialogs first (Reply, AssignAnswerer).
        return false;
    }
}

QString QABoard::SelectedPrompt() const
{
    const QAViewItem* item = FindShown(m_nSelected);
    return item ? Line(item->name, item->message) : QString();
}

bool QABoard::Reply(const QString& answerText)
{
    AMFVariant* stored = StoredQuestion(m_nSelected);
    // An answer needs a text, a stored question and a reply command that the menu offered for it.
    if (answerText.isEmpty() || !stored || !IsCommandAvailable(ID_QA_REPLY))
        return false;
    AMFVariant answer = AMFVariant::MakeObject();
    answer["message"] = answerText.toStdString();
    answer["question_id"] = static_cast<int>(m_nSelected);
    answer["buddy_id"] = m_nLocalUserID;
    answer["meeting_id"] = m_strMeetingID;
    answer["name"] = m_strLocalName;
    answer["flag"] = "21";
    // An answered question goes to everybody, so it is pushed; its voice mark stays.
    (*stored)["flag"] = PushedFlag((*stored)["flag"].AsString());
    // The answer is only sent, not added here. It joins the store and the entry when it arrives
    // through AddAnswer.
    if (m_pOutbox)
        m_pOutbox->SaveAnswer(*stored, answer);
    return true;
}

bool QABoard::AssignAnswerer(uint32_t userId)
{
    QAViewItem* item = Shown(m_nSelected);
    AMFVariant* stored = StoredQuestion(m_nSelected);
    // A userId of 0 means that nobody was picked.
    if (userId == 0 || !item || !stored || !IsCommandAvailable(ID_QA_ASSIGN))
        return false;
    item->answererId = static_cast<int>(userId);
    if (m_pOutbox)
        m_pOutbox->AssignAnswerer(userId, static_cast<int>(item->id));
    (*stored)["buddy_id"] = std::to_string(userId);
    return true;
}

bool QABoard::ClearAll()
{
    if (m_shown.empty() || !m_bChairmanMode)
        return false;
    if (m_pOutbox)
        m_pOutbox->ClearAllQuestions();
    // 0 stands for all questions, here and in the message to the other participants below.
    ClearQA(0);
    if (m_pOutbox)
        m_pOutbox->SendClearQuestions(0);
    return true;
}

void QABoard::ApplyFilter(int filter)
{
    // An unknown filter leaves the list as it is. The choice is not remembered, so a question that
    // arrives later is shown whatever filter was applied last.
    auto row = std::find_if(kFilters.begin(), kFilters.end(), [&](const FilterRow& r) { return r.filter == filter; });
    if (row == kFilters.end())
        return;
    m_shown.clear();
    for (const auto& [id, entry] : m_store) {
        if (!row->shows(entry, m_nLocalUserID))
            continue;
        // The stored serial number is used, so a question keeps its number under each filter: if
        // only the third passes, its header still begins with "3 . ".
        Show(entry["Question"], entry["SerialNumber"].AsInt());
        const AMFVariant& answers = entry["Answer"];
        for (size_t i = 0; i < answers.MapSize(); ++i)
            ShowAnswer(answers[i]);
    }
}

void QABoard::ApplyLanguage()
{
    // This also puts the plain publish caption back; PrepareMenu chooses between the two publish
    // captions each time the menu opens.
    for (MenuItem& item : m_menu) {
        for (const MenuText& row : kMenuTexts) {
            if (row.command == item.command)
                item.text = *row.text;
        }
    }
    for (QAViewItem& item : m_shown)
        item.lines[0] = Header(item, item.serial);
}

std::vector<std::string> QABoard::LayoutRows(int productType, const int (&w)[7])
{
    // Product type 1 has eight columns and uses all seven widths, with the stretch column between
    // the buttons and the filters. The others have five columns, read only w[0] to w[3] and show
    // two filters. Each row below must have as many cells as there are columns, the empty one
    // standing under the X.
    const bool full = productType == 1;
    char widths[160];
    if (full)
        std::snprintf(widths, sizeof widths, "zzz,%d,%d,X,%d,%d,%d,%d,%d", w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    else
        std::snprintf(widths, sizeof widths, "zzz,%d,%d,X,%d,%d", w[0], w[1], w[2], w[3]);
    return {
        "EvaLayout, 4, 4, 4, 4",
        widths,
        std::string("25,AskBtn,ClearAllBtn,,AllQst,NoAnswer") + (full ? ",NoPublish,MyQst,VoiceQst" : ""),
        std::string("X,QAStaticWnd,-,-,-,-") + (full ? ",-,-,-" : ""),
    };
}
