/*
 * Shows the questions and answers kept by m_board and passes the user's actions back to it. Data
 * calls change the board first, and where the list may differ Sync then brings the entry windows
 * in line with what the board shows. A right click goes through PrepareMenu to the popup, and the
 * chosen command returns as WM_COMMAND through OnMessage to OnMenuCommand. The board can take data
 * before the dialog is created; until OnInitDialog has built the container, Sync touches no
 * entries and Layout returns at once.
 */
#include "CAnswerQuestDlg.h"

#include "CEva.h"
#include "CQAWnd.h"
#include "CQAWndDlg.h"
#include "CQuestionDlg.h"
#include "LanguageTexts.h"
#include "MenuTemplate.h"
#include "SkinKit.h"

#include <QAbstractButton>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

// The pictures are resources of this library; a static library's resources
// are registered by hand, once.
static void InitQuestionPictures()
{
    // Q_INIT_RESOURCE does not work inside a namespace, so this function stands outside the
    // unnamed one below. The static local runs the lambda on the first call only, however many
    // dialogs are created.
    static const bool registered = [] {
        Q_INIT_RESOURCE(QuestionPictures);
        return true;
    }();
    (void)registered;
}

namespace {

using K = DialogControlKind;
using D = CAnswerQuestDlg;
using B = QABoard;

// The captions are empty because ApplyLanguage fills them, and Layout later places the buttons by
// the board's rows instead of these coordinates.
constexpr std::array kControls = {
    DialogControl{D::IDC_ASK, K::PushButton, 2, 2, 40, 14, ""},
    DialogControl{D::IDC_CLEAR_ALL, K::PushButton, 44, 2, 40, 14, ""},
    DialogControl{B::IDC_FILTER_ALL, K::PushButton, 90, 2, 30, 14, ""},
    DialogControl{B::IDC_FILTER_NOANSWER, K::PushButton, 122, 2, 30, 14, ""},
    DialogControl{B::IDC_FILTER_NOPUBLISHED, K::PushButton, 154, 2, 30, 14, ""},
    DialogControl{B::IDC_FILTER_MINE, K::PushButton, 186, 2, 30, 14, ""},
    DialogControl{B::IDC_FILTER_VOICE, K::PushButton, 218, 2, 30, 14, ""},
};

const DialogTemplate kTemplate{D::IDD, 260, 200, "宋体", 9, kControls, ""};

// Menu 226: popup "Q&A" and its commands in order.
constexpr std::array kMenuRows = {
    MenuRow{0, MenuRowKind::Popup, 0, "Q&A"},
    MenuRow{1, MenuRowKind::Command, B::ID_QA_REPLY},
    MenuRow{1, MenuRowKind::Command, B::ID_QA_PUBLISH},
    MenuRow{1, MenuRowKind::Command, B::ID_QA_PUSH},
    MenuRow{1, MenuRowKind::Command, B::ID_QA_ASSIGN},
    MenuRow{1, MenuRowKind::Command, B::ID_QA_VOICE},
    MenuRow{1, MenuRowKind::Command, B::ID_QA_DELETE},
};
// These rows provide the popup itself. Its commands are replaced by SyncMenu, which clears it and
// fills in the board's items, so a change of commands belongs in the board as well.
const MenuTemplate kMenu{D::IDR_QA_MENU, kMenuRows};

// Ties a button to its name in the layout rows and to its caption. The caption is held by address,
// so a string changed by a language switch is picked up at the next ApplyLanguage without touching
// the table.
struct ButtonText
{
    int id;
    const char* layoutName;
    const QString* text;
};

// In the order the layout registers them and measures their widths.
const std::array kButtons = {
    ButtonText{D::IDC_ASK, "AskBtn", &g_CM_label_ask},
    ButtonText{D::IDC_CLEAR_ALL, "ClearAllBtn", &g_QADIALOG_Clear},
    ButtonText{B::IDC_FILTER_ALL, "AllQst", &g_QA_label_AllQA},
    ButtonText{B::IDC_FILTER_NOANSWER, "NoAnswer", &g_QA_label_NoAnswer},
    ButtonText{B::IDC_FILTER_NOPUBLISHED, "NoPublish", &g_QA_label_NoPublished},
    ButtonText{B::IDC_FILTER_MINE, "MyQst", &g_QA_label_MyQA},
    ButtonText{B::IDC_FILTER_VOICE, "VoiceQst", &g_QA_label_VoiceQA},
};

constexpr int kFilterIds[] = {B::IDC_FILTER_ALL, B::IDC_FILTER_NOANSWER, B::IDC_FILTER_NOPUBLISHED,
                              B::IDC_FILTER_MINE, B::IDC_FILTER_VOICE};

} // namespace

CAnswerQuestDlg::CAnswerQuestDlg(IQAOutbox* outbox, int productType, QWidget* parent)
    : CDialogBase(kTemplate, parent), m_board(outbox, productType)
{
}

// Each entry has two owners, its unique pointer here and its Qt parent. Deleting it first takes it
// off the parent's child list; if the container went first, it would delete the entries and the
// pointers would delete them again.
CAnswerQuestDlg::~CAnswerQuestDlg()
{
    // The entries are children of the container's window: they go first.
    m_entries.clear();
}

// The pictures must be registered before they are loaded, and the menu must exist before
// ApplyLanguage fills it. ApplyLanguage runs while there is no container yet, so the Layout and
// Sync at the end do the first real pass and draw what the board took in earlier.
bool CAnswerQuestDlg::OnInitDialog()
{
    InitQuestionPictures();
    dsSkinWindow(this, 102, QStringLiteral("borderchilddialog"), 0);
    for (const ButtonText& button : kButtons) {
        auto* control = GetControl<QPushButton>(button.id);
        const bool filter = button.id != IDC_ASK && button.id != IDC_CLEAR_ALL;
        if (!filter) {
            dsSkinWindow(control, 103, QStringLiteral("flat.button"), 1);
        } else {
            // Radio buttons drawn as push buttons, one down at a time: the kit
            // draws kind 105 on a push button as a face that stays down.
            dsSkinWindow(control, 105, QStringLiteral("button"), 1);
            control->setCheckable(true);
            // Qt applies this among checkable buttons of one parent, so the filters form one group
            // without a QButtonGroup. The ask and clear buttons are not made checkable here and
            // stay out of it.
            control->setAutoExclusive(true);
            const int id = button.id;
            connect(control, &QPushButton::clicked, this, [this, id] { OnFilter(id); });
        }
    }
    connect(GetControl<QPushButton>(IDC_ASK), &QPushButton::clicked, this, [this] { OnAsk(); });
    connect(GetControl<QPushButton>(IDC_CLEAR_ALL), &QPushButton::clicked, this, [this] { OnClearAll(); });

    m_pMenu = LoadMenuTemplate(kMenu, this);
    ApplyLanguage();
    GetControl<QPushButton>(B::IDC_FILTER_ALL)->setChecked(true);
    GetControl<QPushButton>(IDC_CLEAR_ALL)->setEnabled(false);

    m_pContainer = std::make_unique<CQAWndDlg>(this);
    if (m_pContainer->Create(this)) {
        for (int i = 0; i < static_cast<int>(m_pictures.size()); ++i)
            m_pictures[static_cast<size_t>(i)] = QImage(QStringLiteral(":/RCPNG/%1").arg(kFirstPicture + i));
    }
    Layout();
    Sync();
    return true;
}

// Turns a resource number into a place in m_pictures: kFirstPicture + 2 is index 2. A number out
// of range or a picture that did not load gives null. The pointer leads into the dialog's own
// array and must not be kept longer than the dialog.
const QImage* CAnswerQuestDlg::Picture(int id) const
{
    const int i = id - kFirstPicture;
    if (i < 0 || i >= static_cast<int>(m_pictures.size()) || m_pictures[static_cast<size_t>(i)].isNull())
        return nullptr;
    return &m_pictures[static_cast<size_t>(i)];
}

// The order matters: the board renews its texts before SyncMenu copies them into the popup, and
// Layout comes last because it measures the new captions.
void CAnswerQuestDlg::ApplyLanguage()
{
    for (const ButtonText& button : kButtons) {
        if (auto* control = GetControl<QPushButton>(button.id)) {
            control->setText(*button.text);
            dsSetDrawItemValue(control, QStringLiteral("general.text"), *button.text);
        }
    }
    m_board.ApplyLanguage();
    SyncMenu();
    Sync();
    Layout();
}

void CAnswerQuestDlg::Layout()
{
    if (!m_pContainer)
        return;
    // Each pass registers the container and the buttons anew, so the earlier registrations have to
    // go first.
    m_layout.RemoveAllWidgets();
    m_layout.AddWidget("QAStaticWnd", m_pContainer.get());
    const QFontMetrics metrics(dsGetFont(QStringLiteral("default")), this);
    // One slot for each row of kButtons, in the same order, because LayoutRows receives bare
    // numbers without names. A further button needs a further slot here. A caption 40 pixels wide
    // gives 72.
    int widths[7] = {};
    for (size_t i = 0; i < kButtons.size(); ++i) {
        auto* control = GetControl<QPushButton>(kButtons[i].id);
        m_layout.AddWidget(kButtons[i].layoutName, control);
        // The text's width with room for the button's frame.
        widths[i] = metrics.horizontalAdvance(control->text()) + 32;
    }
    const std::vector<std::string> rows = QABoard::LayoutRows(m_board.ProductType(), widths);
    // The first row goes to the constructor and the loop adds the rest from index 1, so LayoutRows
    // must return at least one row.
    CEva eva("EvaLayout", rows.front().c_str());
    for (size_t i = 1; i < rows.size(); ++i)
        eva.AddRow(rows[i]);
    m_layout.SetLayout(eva);
    m_layout.DoLayout(width(), height());
    // Outside product type 1 the three extra filters are not in the rows.
    if (m_board.ProductType() != 1) {
        for (int id : {B::IDC_FILTER_NOPUBLISHED, B::IDC_FILTER_MINE, B::IDC_FILTER_VOICE})
            GetDlgItem(id)->hide();
    }
    update();
}

void CAnswerQuestDlg::OnSize(int type, int cx, int cy)
{
    CDialogBase::OnSize(type, cx, cy);
    // Size events can come before the controls exist; OnInitDialog does the first layout itself.
    if (IsInitialized())
        Layout();
}

// --- forwarded calls ---

void CAnswerQuestDlg::SetProductType(int productType)
{
    m_board.SetProductType(productType);
    m_board.ApplyLanguage();
    if (!IsInitialized())
        return;
    // The loop in Layout only hides these filters, so a change back to type 1 depends on this call
    // to show them again.
    for (int id : {B::IDC_FILTER_NOPUBLISHED, B::IDC_FILTER_MINE, B::IDC_FILTER_VOICE})
        GetDlgItem(id)->setVisible(productType == 1);
    SyncMenu();
    Sync();
    Layout();
}

bool CAnswerQuestDlg::AddQuestion(const AMFVariant& question)
{
    const bool taken = m_board.AddQuestion(question);
    Sync();
    return taken;
}

bool CAnswerQuestDlg::AddReceivedQuestion(const AMFVariant& question)
{
    const bool taken = m_board.AddReceivedQuestion(question);
    Sync();
    return taken;
}

void CAnswerQuestDlg::AddQuestionAndAnswer(const AMFVariant& question, const AMFVariant& answer)
{
    // A question already stored is not added again; its answer is.
    AddQuestion(question);
    AddAnswer(answer);
}

void CAnswerQuestDlg::AddAnswer(const AMFVariant& answer)
{
    m_board.AddAnswer(answer);
    Sync();
}

void CAnswerQuestDlg::LoadQAList(const AMFVariant& list)
{
    const bool first = m_board.LoadQAList(list);
    Sync();
    // Runs after Sync, so that the entries of the loaded list already exist when the container
    // gets its place.
    if (first)
        Layout();
}

void CAnswerQuestDlg::OnVoiceResponse(const AMFVariant& record)
{
    m_board.OnVoiceResponse(record);
    Sync();
}

void CAnswerQuestDlg::OnAssignUser(const AMFVariant& assignment)
{
    m_board.OnAssignUser(assignment);
}

void CAnswerQuestDlg::SetPublished(int questionId, bool published)
{
    m_board.SetPublished(questionId, published);
}

void CAnswerQuestDlg::ClearQA(uint32_t questionId)
{
    m_board.ClearQA(questionId);
    Sync();
}

void CAnswerQuestDlg::SetQARights(bool mayOperate, bool mayAnswer)
{
    // The popup is not rebuilt here: PrepareMenu asks the board again at the next right click and
    // fills it from the answer.
    m_board.SetQARights(mayOperate, mayAnswer);
}

void CAnswerQuestDlg::SetChairmanMode(bool on)
{
    m_board.SetChairmanMode(on);
    SyncMenu();
    Sync();
}

void CAnswerQuestDlg::OnControlStatusChanged(int status)
{
    m_board.OnControlStatusChanged(status);
    Sync();
}

// --- the user's actions ---

int CAnswerQuestDlg::RunDialog(CQuestionDlg& dialog)
{
    // When set, m_runDialog replaces the modal loop. It has to return IDOK and leave the text in
    // m_strResult, just as a user's OK would, or the callers drop the input.
    return m_runDialog ? m_runDialog(dialog) : dialog.DoModal();
}

void CAnswerQuestDlg::OnAsk()
{
    CQuestionDlg dialog;
    dialog.SetMode(false, QString());
    if (RunDialog(dialog) != IDOK)
        return;
    // Emitted even when empty: the meeting window decides not to send it.
    m_sigAskQuestion.Emit(dialog.m_strResult.toStdString());
}

void CAnswerQuestDlg::OnClearAll()
{
    if (m_board.ClearAll())
        Sync();
}

void CAnswerQuestDlg::OnFilter(int filter)
{
    m_board.ApplyFilter(filter);
    // A click has already checked the button, but a direct call has not. setChecked does not emit
    // clicked, so this cannot lead back into OnFilter.
    if (auto* button = GetControl<QPushButton>(filter))
        button->setChecked(true);
    Sync();
}

// Hands the question to the board, which is how later menu commands know their target, since a
// command carries no question id. The popup is refilled even when the result is false and no menu
// is to be shown.
bool CAnswerQuestDlg::PrepareMenu(uint32_t questionId)
{
    const bool shown = m_board.PrepareMenu(questionId);
    SyncMenu();
    return shown;
}

// The signal brings only the widget, so the question id is looked up by address. The tests run
// left to right: PrepareMenu is reached only for a known entry, and it has refilled the popup by
// the time the popup is fetched.
void CAnswerQuestDlg::OnEntryRightClick(QWidget* entry)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.second.get() == entry; });
    if (it == m_entries.end() || !PrepareMenu(it->first) || !m_pMenu)
        return;
    if (QMenu* popup = GetSubMenu(m_pMenu, 0)) {
        const QPoint at = QCursor::pos();
        dsTrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x(), at.y(), this);
    }
}

bool CAnswerQuestDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_COMMAND) {
        // The low 16 bits hold the command id and the high ones a notification code, so they are
        // masked off. Each WM_COMMAND ends here and does not reach the base class.
        OnMenuCommand(static_cast<int>(wParam & 0xFFFF));
        result = 0;
        return true;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

void CAnswerQuestDlg::OnMenuCommand(int command)
{
    // The board is asked again because its state can change between the opening of the popup and
    // the choice. Reply and assign need input from the user and are handled here; the other
    // commands go straight to the board.
    if (!m_board.IsCommandAvailable(command))
        return;
    if (command == B::ID_QA_REPLY) {
        CQuestionDlg dialog;
        dialog.SetMode(true, m_board.SelectedPrompt());
        // The reply goes out with the "SaveA" reply; nothing shows here before it.
        if (RunDialog(dialog) == IDOK)
            m_board.Reply(dialog.m_strResult);
    } else if (command == B::ID_QA_ASSIGN) {
        // Without a picker nothing is assigned; SyncMenu shows the item disabled in that case.
        if (m_pickUser)
            m_board.AssignAnswerer(m_pickUser());
    } else {
        m_board.OnCommand(command);
    }
    Sync();
}

// --- drawing what the board holds ---

CQAWnd* CAnswerQuestDlg::Entry(uint32_t questionId) const
{
    // Gives null when the question has no window yet, which Sync takes as the sign to create one.
    for (const auto& [id, entry] : m_entries) {
        if (id == questionId)
            return entry.get();
    }
    return nullptr;
}

void CAnswerQuestDlg::SyncMenu()
{
    // The menu is null until OnInitDialog has loaded it, and calls made before that simply return.
    QMenu* popup = m_pMenu ? GetSubMenu(m_pMenu, 0) : nullptr;
    if (!popup)
        return;
    // The popup holds exactly the board's items, in its order.
    popup->clear();
    for (const QABoard::MenuItem& item : m_board.Menu()) {
        QAction* action = popup->addAction(item.text);
        action->setData(item.command);
        action->setCheckable(true);
        action->setChecked(item.checked);
        // The board does not know whether a user picker is set, so that condition is added here
        // for the assign command.
        action->setEnabled(item.enabled && (item.command != B::ID_QA_ASSIGN || m_pickUser));
    }
}

void CAnswerQuestDlg::RemoveEntries(bool all)
{
    if (all) {
        // From the last: the entries before it stay where they are.
        while (!m_entries.empty()) {
            // The container must let go of the window before pop_back destroys it, or it would be
            // left with a dangling pointer.
            m_pContainer->RemoveWnd(m_entries.back().second.get());
            m_entries.pop_back();
        }
        return;
    }
    const std::vector<QAViewItem>& shown = m_board.Shown();
    // erase returns the iterator after the removed entry, so the loop advances only when an entry
    // is kept. The remaining entries keep their order, which Sync compares next.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const uint32_t id = it->first;
        const bool keep = std::any_of(shown.begin(), shown.end(), [&](const QAViewItem& v) { return v.id == id; });
        if (keep) {
            ++it;
            continue;
        }
        m_pContainer->RemoveWnd(it->second.get());
        it = m_entries.erase(it);
    }
}

// Removes entries no longer shown, checks the order of the rest, then adds what is missing. With
// windows 1, 2, 3 and the board showing 1, 3, 4, window 2 goes, 1 and 3 match the start and 4 is
// appended. If the board shows 5, 1, 3, the kept 1 is not first, so all windows are removed and
// built again.
void CAnswerQuestDlg::Sync()
{
    if (auto* clear = GetControl<QPushButton>(IDC_CLEAR_ALL))
        clear->setEnabled(m_board.ClearAllEnabled());
    if (!m_pContainer)
        return;
    const std::vector<QAViewItem>& shown = m_board.Shown();
    RemoveEntries(false);
    // New entries join at the end of the container: when the kept ones are
    // not the board's first items in its order, the list is drawn anew.
    bool ordered = true;
    for (size_t i = 0; i < m_entries.size(); ++i)
        ordered = ordered && i < shown.size() && shown[i].id == m_entries[i].first;
    if (!ordered)
        RemoveEntries(true);
    for (const QAViewItem& item : shown) {
        CQAWnd* entry = Entry(item.id);
        if (!entry) {
            auto created = std::make_unique<CQAWnd>();
            created->SetBackgroundImages(Picture(kFirstPicture), Picture(kFirstPicture + 1));
            created->Create(m_pContainer.get(), QRect(), kLineHeight, 1);
            // The width leaves 4 pixels of the container free but does not fall below 40: 300
            // gives 296, 20 gives 40. The height is read after Create, which receives the line
            // height.
            created->resize(std::max(m_pContainer->ClientWidth() - 4, 40), created->GetHeight());
            m_pContainer->AddWnd(created.get());
            created->m_sigRightClick.Connect(this, &CAnswerQuestDlg::OnEntryRightClick);
            // Taken before the move below, which leaves created empty. m_entries owns the window
            // from then on; the container was given only the plain pointer.
            entry = created.get();
            m_entries.emplace_back(item.id, std::move(created));
        }
        SyncLines(*entry, item);
    }
}

// Brings the lines of one entry up to date, for new and existing windows alike. A line that is
// there with the same text is skipped, so repeated calls to Sync cost little. Line(i) has to be
// tested before its text is read, as a new entry has no lines yet.
void CAnswerQuestDlg::SyncLines(CQAWnd& entry, const QAViewItem& item)
{
    for (int i = 0; i < item.LineCount(); ++i) {
        const QString& text = item.lines[static_cast<size_t>(i)];
        if (entry.Line(i) && entry.GetItemText(i) == text)
            continue;
        QAWndItem line;
        line.index = i;
        line.text = text;
        if (i == 0) {
            line.picture = Picture(kFirstPicture + 2);
            line.bold = 1;
        } else {
            line.picture = Picture(i == 1 ? kFirstPicture + 3 : kFirstPicture + 4);
            line.leftIndent = 20;
            line.textGap = 20;
        }
        entry.AddItem(line);
    }
}
