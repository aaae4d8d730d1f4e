/*
 * Drives a meeting window from a script of steps and reports what happens as one JSON object per
 * line on stdout. Input bytes are cut into lines, parsed into HostStep values and queued; RunSteps
 * takes them from the front and RunStep acts on the window's own panels and controllers. A timer
 * runs Poll, which compares dialog, roster and state with the previous poll, emits the differences
 * and retries a waiting step. A handler returns true when its step is finished, even with an
 * error, and false to be tried again. Steps can run inside a modal dialog's event loop, so the
 * queue must stay consistent under re-entry.
 */
#include "MeetingTestHost.h"

#include "CAppShareAreaDlg.h"
#include "CAnswerQuestDlg.h"
#include "CBottomDlg.h"
#include "CDataDlg.h"
#include "CDocListDlg.h"
#include "DocumentController.h"
#include "CListCtrlEx.h"
#include "CExchangeAreaDlg.h"
#include "CFiletransferDlg.h"
#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "CTopDlg.h"
#include "CUserListDlg.h"
#include "CPropPageVote.h"
#include "ExternalUrl.h"
#include "CVideoPanelDlg.h"
#include "LanguageTexts.h"
#include "CVoteDlg.h"
#include "CVoteShowSheet.h"
#include "MenuTemplate.h"
#include "MessageBox.h"
#include "ShareController.h"
#include "CallsController.h"
#include "CH323Dlg.h"
#include "CMakeCallDlg.h"
#include "CNamedDlg.h"
#include "CNamedResultDlg.h"
#include "CPrizeDlg.h"
#include "ShareViewInput.h"
#include "SkinKit.h"
#include "SystemMenu.h"
#include "TopBarMenus.h"
#include "CMediaDlg.h"
#include "CVodDlg.h"
#include "MediaController.h"
#include "MediaWindowBridge.h"

#include <QAbstractButton>
#include <QAction>
#include <QColor>
#include <QApplication>
#include <QJsonArray>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstdio>
#include <unistd.h>

namespace {

// Often enough for tests that wait on each other, rarely enough to stay idle.
constexpr int kPollMs = 40;

} // namespace

// Connects the input, the hooks and the poll timer to the window, which is held by reference and
// has to outlive this object. Message boxes are answered with IDOK until an answer-boxes step
// changes m_boxAnswer.
MeetingTestHost::MeetingTestHost(CMeetingMainDlg& window, int inputFd)
    : m_window(window), m_inputFd(inputFd), m_boxAnswer(IDOK)
{
    // The notifier fires from the event loop, including the nested loop of a modal dialog. That
    // lets the driver send the step that ends a dialog while the dialog is still open.
    m_input = new QSocketNotifier(inputFd, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, [this] { OnInput(); });
    // The handler returns at once, so no box waits for a person. It reads m_boxAnswer at the time
    // of the call, so a step that changes the answer affects the boxes raised after it.
    SetMessageBoxHandler([this](QWidget*, const QString& text, const QString& caption, unsigned) {
        Emit({{QStringLiteral("event"), QStringLiteral("messagebox")},
              {QStringLiteral("caption"), caption},
              {QStringLiteral("text"), text},
              {QStringLiteral("answer"), m_boxAnswer}});
        return m_boxAnswer;
    });
    // Addresses the program would open in a browser are reported instead.
    SetExternalUrlOpener([](const QUrl& url) {
        Emit({{QStringLiteral("event"), QStringLiteral("opened")}, {QStringLiteral("url"), url.toString()}});
        return true;
    });
    // Called with published true for a publish and false for a delete. The sender goes out as a
    // double because JSON numbers are doubles here; a 32-bit id fits in one exactly. The replay
    // flag is read from the session at the moment of the call, so it belongs to this very item.
    m_window.m_Session.m_onBusItem = [this](const AMFVariant& item, bool published, bool applied) {
        Emit({{QStringLiteral("event"), QStringLiteral("bus")},
              {QStringLiteral("name"), QString::fromStdString(item["name"].AsString())},
              {QStringLiteral("side"), published ? QStringLiteral("publish") : QStringLiteral("delete")},
              {QStringLiteral("applied"), applied},
              {QStringLiteral("sender"), static_cast<double>(item["senderID"].AsUInt())},
              {QStringLiteral("replay"), m_window.m_Session.m_bReplayingBus}});
    };
    connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
    // Polling also goes on in nested event loops, which keeps events flowing and steps running
    // while a modal dialog is up.
    m_poll.start(kPollMs);
}

// The bus hook and the message box handler capture this object, so both are removed before it goes
// away; a later call would otherwise use a dead pointer. The address opener captures nothing and
// doesn't depend on this object's lifetime. The session is reached through m_window, so the window
// must still exist here.
MeetingTestHost::~MeetingTestHost()
{
    m_window.m_Session.m_onBusItem = nullptr;
    SetMessageBoxHandler({});
}

// Compact JSON escapes line breaks inside strings, so the added newline is the only one and a
// reader can split events by line. The flush matters because stdout is buffered in blocks when it
// is a pipe, and the driver would otherwise wait for an event that is still in the buffer.
void MeetingTestHost::Emit(QJsonObject event)
{
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

// Lists participants in the order of the user list's rows. Poll compares the whole array, so a
// mere change of order also counts as a new roster. Without a user list the result is empty.
QJsonArray MeetingTestHost::Roster() const
{
    QJsonArray roster;
    const CUserListDlg* list = m_window.m_Panels.m_pUserListDlg.get();
    if (!list)
        return roster;
    CParticipantManager* table = CParticipantManager::GetInstance();
    for (int row = 0; row < list->GetRowCount(); ++row) {
        const uint32_t id = list->GetRowParticipant(row);
        // Rows with id 0 and ids the manager doesn't know are skipped, so the roster can be
        // shorter than the "rows" value in the state.
        const CParticipant* participant = id != 0 ? table->FindUser(id) : nullptr;
        if (!participant)
            continue;
        roster.append(QJsonObject{{QStringLiteral("id"), static_cast<double>(id)},
                                  {QStringLiteral("name"), participant->GetNickName()},
                                  {QStringLiteral("local"), participant->IsLocal()},
                                  {QStringLiteral("role"), participant->GetUserType()},
                                  {QStringLiteral("floor"), participant->GetPublishedAudio()},
                                  {QStringLiteral("control"), participant->GetControlStatus()},
                                  {QStringLiteral("operate"), participant->GetOperateStatus()}});
    }
    return roster;
}

// Builds a fresh snapshot on each call. Keys that depend on a panel are mostly left out while the
// panel doesn't exist, so a Wait on such a key simply doesn't match yet. Poll compares the whole
// object and emits it on a difference, so a value added here that changes constantly would produce
// an event on each poll.
QJsonObject MeetingTestHost::State() const
{
    QJsonObject state;
    state[QStringLiteral("id")] = static_cast<double>(theApp.GetLocalUserID());
    state[QStringLiteral("connected")] = m_window.IsHeartbeatRunning();
    state[QStringLiteral("mediaPort")] = QString::fromStdString(m_window.m_Session.m_Config.m_strMediaServerPort);
    state[QStringLiteral("visible")] = m_window.isVisible();
    // Unlike the panel keys further down, the two counts are present without a user list too, as
    // 0.
    state[QStringLiteral("rows")] = m_window.m_Panels.m_pUserListDlg ? m_window.m_Panels.m_pUserListDlg->GetRowCount() : 0;
    state[QStringLiteral("participants")] = m_window.m_Panels.m_pUserListDlg ? m_window.m_Panels.m_pUserListDlg->GetParticipantCount() : 0;
    state[QStringLiteral("layoutMode")] = m_window.m_Session.m_nLayoutMode;
    state[QStringLiteral("recordingState")] = m_window.m_Session.m_nRecordingState;
    state[QStringLiteral("liveState")] = m_window.m_Session.m_nLiveMeetingState;
    state[QStringLiteral("bkMusic")] = m_window.m_Session.m_bBkMusicOn;
    state[QStringLiteral("showUserList")] = m_window.m_Session.m_bShowUserList;
    state[QStringLiteral("showPeopleCount")] = m_window.m_Session.m_bShowPeopleCount;
    state[QStringLiteral("autoSendQuestion")] = m_window.m_Session.m_bAutoSendQuestion;
    state[QStringLiteral("chairmanID")] = static_cast<double>(m_window.m_Session.m_nChairmanID);
    if (m_window.m_Panels.m_pTopDlg) {
        state[QStringLiteral("toolsEnabled")] = m_window.m_Panels.m_pTopDlg->ToolsEnabled();
        // The tools menu's recording item (32989) and the room lock.
        state[QStringLiteral("recordItemEnabled")] = IsMenuItemEnabled(m_window.m_Panels.m_pTopDlg->Menu(160), 32989);
        state[QStringLiteral("roomLocked")] = m_window.m_Session.m_bRoomLocked;
    }
    if (m_window.m_Panels.m_pBottomDlg)
        state[QStringLiteral("status")] = m_window.m_Panels.m_pBottomDlg->StatusText();
    // Chat and questions: the public pane's newest line, the questions the data area got.
    if (m_window.m_Panels.m_pExchangeAreaDlg) {
        const QStringList lines = m_window.m_Panels.m_pExchangeAreaDlg->Lines(0);
        state[QStringLiteral("lastChat")] = lines.isEmpty() ? QString() : lines.back();
    }
    if (m_window.m_Panels.m_pDataDlg)
        state[QStringLiteral("questions")] = static_cast<int>(m_window.m_Panels.m_pDataDlg->Questions().MapSize());
    // The page is reached through the data area; if either is absent the key is left out, which
    // differs from an empty array on a page without questions.
    if (const CAnswerQuestDlg* page = m_window.m_Panels.m_pDataDlg ? m_window.m_Panels.m_pDataDlg->QuestionPage() : nullptr)
        state[QStringLiteral("qaEntries")] = QuestionEntries(*page);
    if (m_window.m_Panels.m_pDocListDlg)
        state[QStringLiteral("documents")] = static_cast<int>(m_window.m_Panels.m_pDocListDlg->Documents().size());
    // The document list as "name|pages" per document.
    if (m_window.m_Panels.m_pDocListDlg) {
        QJsonArray names;
        for (const AMFVariant& document : m_window.m_Panels.m_pDocListDlg->Documents()) {
            // The page count may be held as a string or as a number. Both become text, so "12" and
            // 12 give the same entry, such as "plan|12".
            const AMFVariant& pages = document["m_PageCount"];
            const QString count = pages.Type() == VT_String ? QString::fromStdString(pages.AsString())
                                                            : QString::number(pages.AsInt64());
            names.append(QString::fromStdString(document["m_DocName"].AsString()) + u'|' + count);
        }
        state[QStringLiteral("names")] = names;
    }
    AddShareState(state);
    AddCallsState(state);
    // The vote list as "id:status" per row ("5:3,6:1"), and the answering
    // wizard's page on show (-1 without a wizard).
    if (const CVoteDlg* votes = m_window.m_Panels.m_pDataDlg ? m_window.m_Panels.m_pDataDlg->VotePage() : nullptr) {
        QStringList rows;
        for (int row = 0; row < votes->RowCount(); ++row)
            rows.append(QStringLiteral("%1:%2").arg(votes->Row(row).VoteId()).arg(votes->Row(row).status));
        // With no votes the joined text is "", while a missing vote page leaves the key out.
        state[QStringLiteral("votes")] = rows.join(u',');
    }
    // Media sharing, the recorded-meeting page ("vod": the player's address
    // while one plays, "" on the list) and local recording.
    if (const MediaController* media = m_window.m_pMedia.get()) {
        const CMediaDlg* panel = media->MediaPanel();
        state[QStringLiteral("mediaShown")] = panel->isVisible();
        state[QStringLiteral("mediaPlaying")] = panel->m_bPlaying;
        state[QStringLiteral("mediaDuration")] = panel->m_nDuration;
        state[QStringLiteral("mediaPosition")] = panel->GetControl<QLabel>(CMediaDlg::IDC_NOW_TIME)->text();
        if (const CVodDlg* vod = media->VodPage()) {
            state[QStringLiteral("vod")] = vod->IsPlaying() ? vod->PlayerAddress() : QString();
            state[QStringLiteral("vodRows")] = vod->RecordList()->rowCount();
        }
        state[QStringLiteral("localRecording")] = media->IsLocalRecording();
        state[QStringLiteral("localRecordPath")] = media->LocalRecordPath();
    }
    // qobject_cast of a null pointer gives null, so having no modal widget and having some other
    // dialog in front both end as -1.
    const auto* sheet = qobject_cast<const CVoteShowSheet*>(QApplication::activeModalWidget());
    state[QStringLiteral("votePage")] = sheet ? sheet->GetActiveIndex() : -1;
    // Shared files: each download row as "name|progress cell", then each own upload's.
    if (CFiletransferDlg* files = m_window.m_Panels.m_pDataDlg ? m_window.m_Panels.m_pDataDlg->FilePage() : nullptr) {
        QJsonArray downloads;
        // Entry i of Downloads() is paired with row i of the list control. The two must keep the
        // same order, or a file name would be shown with another file's progress. The uploads
        // below rely on the same rule.
        for (size_t i = 0; i < files->Downloads().size(); ++i)
            downloads.append(files->Downloads()[i].fileName + QStringLiteral("|")
                             + files->CellText(CFiletransferDlg::IDC_DOWNLOAD_LIST, static_cast<int>(i),
                                               CFiletransferDlg::DownProgress));
        QJsonArray uploads;
        for (size_t i = 0; i < files->Uploads().size(); ++i)
            uploads.append(files->Uploads()[i].fileName + QStringLiteral("|")
                           + files->CellText(CFiletransferDlg::IDC_UPLOAD_LIST, static_cast<int>(i),
                                             CFiletransferDlg::UpProgress));
        state[QStringLiteral("fileRows")] = downloads;
        state[QStringLiteral("uploadRows")] = uploads;
    }
    AddChatFileState(state);
    // Following the chairman, the full-screen panel and the language the bars are in.
    state[QStringLiteral("followLayout")] = m_window.m_Session.m_bFollowLayout;
    state[QStringLiteral("followVideo")] = m_window.m_Session.m_bFollowVideo;
    state[QStringLiteral("fullScreen")] = theApp.m_bFullScreen;
    if (m_window.m_Panels.m_pTopDlg) {
        state[QStringLiteral("followLayoutCheck")] = m_window.m_Panels.m_pTopDlg->FollowLayoutCheck();
        state[QStringLiteral("followVideoCheck")] = m_window.m_Panels.m_pTopDlg->FollowVideoCheck();
        state[QStringLiteral("layoutButtonEnabled")] = m_window.m_Panels.m_pTopDlg->GetDlgItem(CTopDlg::IDC_LAYOUT)->isEnabled();
        state[QStringLiteral("locale")] = m_window.m_Panels.m_pTopDlg->Locale();
        // Reading the text as a named property works without knowing the control's class; a
        // control without such a property gives an empty string.
        state[QStringLiteral("recordText")] = m_window.m_Panels.m_pTopDlg->GetDlgItem(CTopDlg::IDC_RECORD)->property("text").toString();
        // The layout menu's video item, whose text every product has.
        if (const QAction* item = FindMenuCommand(m_window.m_Panels.m_pTopDlg->Menu(TopBarMenus::IDR_LAYOUT), TopBarMenus::ID_LAYOUT_VIDEO))
            state[QStringLiteral("layoutVideoText")] = item->text();
    }
    if (m_window.m_Panels.m_pBottomDlg)
        state[QStringLiteral("liveText")] =
            m_window.m_Panels.m_pBottomDlg->GetDlgItem(CBottomDlg::IDC_LIVE_STATUS)->property("text").toString();
    return state;
}

// Adds the sharing keys, or none of them while there is no sharing page.
void MeetingTestHost::AddShareState(QJsonObject& state) const
{
    // What the sharing page shows: its state, whether the own share is
    // announced, and the size of the watched picture ("" while none).
    const ShareController* controller = m_window.m_pShareController.get();
    const CAppShareAreaDlg* page = controller ? controller->Page() : nullptr;
    if (!page)
        return;
    // The active flag is tested first, so the own-share flag counts only during a share. Inactive
    // gives "idle" whatever m_bOwnShare holds.
    state[QStringLiteral("shareState")] = !page->m_bShareActive ? QStringLiteral("idle")
                                          : page->m_bOwnShare   ? QStringLiteral("sharing")
                                                                : QStringLiteral("watching");
    state[QStringLiteral("shareAnnounced")] = controller->m_bAnnounced;
    const QImage picture = page->m_ViewDlg.CurrentPicture();
    // The view may still hold a picture when no share is active; that case is reported as "" as
    // well. An active 1280 by 720 picture gives "1280x720".
    state[QStringLiteral("sharePicture")] = picture.isNull() || !page->m_bShareActive
                                                ? QString()
                                                : QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
    // Collected by FollowSharePictures. Poll calls that before State, so a viewer found in a poll
    // is already being followed when the same poll takes its snapshot.
    state[QStringLiteral("sharePictures")] = m_sharePictures;
}

// Called on each poll to attach to the current viewer, which may appear or be replaced at any
// time. The sizes themselves arrive through the viewer's signal between polls.
void MeetingTestHost::FollowSharePictures()
{
    // Each picture as the viewer shows it: a poll would miss one that showed
    // only for a moment.
    ShareController* controller = m_window.m_pShareController.get();
    CAppShareAreaDlg* page = controller ? controller->Page() : nullptr;
    if (!page)
        return;
    // Emptied while no share is active, so the list describes one share and doesn't carry sizes
    // over to the next.
    if (!page->m_bShareActive)
        m_sharePictures = QJsonArray();
    auto* viewer = dynamic_cast<MediaWindowBridge*>(page->m_ViewDlg.MediaWindow());
    // A viewer that is already followed must not be connected again: each further connection would
    // run the handler once more per frame. A media window of another type, or none, is left for a
    // later poll.
    if (!viewer || viewer == m_followedViewer)
        return;
    m_followedViewer = viewer;
    // Passing this as the context object makes Qt drop the connection when the host or the viewer
    // is destroyed, so the captured pointers aren't used after that.
    connect(viewer, &MediaWindowBridge::FrameChanged, this, [this, viewer] {
        const QImage picture = viewer->CurrentFrame();
        if (picture.isNull())
            return;
        const QString size = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
        // Only a change of size is recorded, which keeps a long share from growing the list with
        // each frame. The frames 640x480, 640x480, 1280x720, 640x480 leave three entries, since
        // the last one differs from the one before it.
        if (m_sharePictures.isEmpty() || m_sharePictures.last().toString() != size)
            m_sharePictures.append(size);
    });
}

// Adds the roll call, invitation, prize and call window keys. The calls controller may be absent:
// flags and states then get a fixed value (false or -1), while the rows, counts and link are left
// out.
void MeetingTestHost::AddCallsState(QJsonObject& state) const
{
    // The roll call: whether a countdown is open, the result's rows as
    // "name|status|type" and its counts of reported invited and not invited.
    const CallsController* calls = m_window.m_pCalls.get();
    state[QStringLiteral("rollCallOpen")] = calls && calls->Countdown() != nullptr;
    if (const CNamedResultDlg* result = calls ? calls->Result() : nullptr) {
        QJsonArray rows;
        const QTreeWidget* list = result->ResultList();
        // The list is tested within the loop condition, so a result without a list gives an empty
        // array. Columns 1 to 3 are reported and column 0 is left out.
        for (int row = 0; list && row < list->topLevelItemCount(); ++row)
            rows.append(list->topLevelItem(row)->text(1) + u'|' + list->topLevelItem(row)->text(2) + u'|'
                        + list->topLevelItem(row)->text(3));
        state[QStringLiteral("rollCallRows")] = rows;
        // Three reported among the invited and one among the others gives "3,1".
        state[QStringLiteral("rollCallCounts")] =
            QStringLiteral("%1,%2").arg(result->Tally().ReportedInvited()).arg(result->Tally().ReportedNotInvited());
    }
    if (calls)
        state[QStringLiteral("inviteLink")] = calls->LastInviteLink();
    // The messenger contacts the join fetched (a participant started from the messenger).
    state[QStringLiteral("imContacts")] = CParticipantManager::GetInstance()->GetIMUserCount();
    // The newest prize window's result ("" while it draws) and the call windows' states (-1 before one opened).
    state[QStringLiteral("prizeResult")] = m_window.m_Prize.Windows().empty() ? QString() : m_window.m_Prize.Windows().back()->ResultText();
    CMakeCallDlg* pad = calls ? calls->MakeCallDlg() : nullptr;
    CH323Dlg* h323 = calls ? calls->H323Dlg() : nullptr;
    state[QStringLiteral("callState")] = pad ? pad->CallState() : -1;
    state[QStringLiteral("h323State")] = h323 ? h323->CallState() : -1;
}

// Carries out the steps that work on the sharing page. Each path returns true, so these steps are
// not retried: a script has to wait for the right share state before it sends one.
bool MeetingTestHost::RunShareStep(const HostStep& step)
{
    using Kind = HostStep::Kind;
    // Returns true because a failed step is finished too. False would put it back at the front of
    // the queue and block the steps behind it.
    auto fail = [](const QString& message) {
        Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
        return true;
    };
    auto done = [](const char* name) {
        Emit({{QStringLiteral("event"), QStringLiteral("done")}, {QStringLiteral("step"), QLatin1String(name)}});
        return true;
    };
    ShareController* controller = m_window.m_pShareController.get();
    CAppShareAreaDlg* page = controller ? controller->Page() : nullptr;
    // This condition applies to each step handled here, including Grab, which may name a panel
    // other than the sharing page.
    if (!page)
        return fail(QStringLiteral("no sharing page"));
    switch (step.kind) {
    case Kind::Share: {
        auto* button = page->GetControl<QAbstractButton>(IDC_APPSHARE_SHARE);
        // click() on a disabled button does nothing, so without this test the step would be
        // reported as done with no effect. isHidden() looks at the button itself and doesn't fail
        // merely because a parent is not on show.
        if (!button || !button->isEnabled() || button->isHidden())
            return fail(QStringLiteral("the share button is grey or hidden"));
        const ShareController::Choice choice{step.shareKind, static_cast<uint32_t>(step.id), step.text};
        // Takes the place of asking the user what to share. The choice is captured by value
        // because the chooser stays installed after this step and its locals are gone.
        controller->SetChooser([choice](ShareController::Choice& out) {
            out = choice;
            return true;
        });
        // Reported before the click, because the click may open a modal dialog whose loop runs the
        // following steps. Their events would otherwise come out ahead of this one.
        done("share");
        button->click();
        return true;
    }
    case Kind::GiveControl: {
        auto* button = page->GetControl<QAbstractButton>(IDC_APPSHARE_CONTROL);
        if (!button || button->isHidden())
            return fail(QStringLiteral("no control button on the page"));
        const uint32_t user = static_cast<uint32_t>(step.id);
        // The picker answers with the id from the step without showing a window. The id is copied,
        // so the picker stays valid after this function returns.
        controller->SetUserPicker([user](QWidget*) { return user; });
        done("give-control");
        button->click();
        return true;
    }
    case Kind::ViewClick: {
        CViewDlg& view = page->m_ViewDlg;
        const QImage picture = view.CurrentPicture();
        if (picture.isNull())
            return fail(QStringLiteral("the viewer shows no picture"));
        // The point of the picture as the frame shows it, scaled to fit.
        const ShareViewInput::Fit fit =
            ShareViewInput::FitOf(picture.width(), picture.height(), view.width(), view.height());
        // Maps a picture pixel to a point in the view; the added half aims at the middle of the
        // pixel, away from its edges where rounding could pick a neighbour. If a 1920x1080 picture
        // is fitted at 960x540 with offset 0,30, then pixel 100,50 gives x = 0 + 100.5 * 960 /
        // 1920 = 50.25 and y = 30 + 50.5 * 540 / 1080 = 55.25.
        const QPointF point(fit.x + (step.x + 0.5) * fit.width / picture.width(),
                            fit.y + (step.y + 0.5) * fit.height / picture.height());
        const QPointF global = view.mapToGlobal(point);
        done("view-click");
        QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        // Qt's buttons argument holds the state after the event: the left button is down after the
        // press, and nothing is down after the release.
        QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
        return true;
    }
    case Kind::Look: {
        const QImage picture = page->m_ViewDlg.CurrentPicture();
        // A point at or beyond the right or bottom edge, or a view without a picture, is answered
        // with an empty colour instead of asking for a pixel that isn't there. The step still
        // counts as done.
        const bool inside = !picture.isNull() && step.x < picture.width() && step.y < picture.height();
        Emit({{QStringLiteral("event"), QStringLiteral("look")},
              {QStringLiteral("x"), step.x},
              {QStringLiteral("y"), step.y},
              {QStringLiteral("colour"), inside ? QColor(picture.pixel(step.x, step.y)).name() : QString()}});
        return true;
    }
    case Kind::Grab: {
        QWidget* panel = Panel(step.panel);
        if (!panel)
            return fail(QStringLiteral("no panel ") + step.panel);
        // step.text is the path to write. The format is named explicitly, so the file is a PNG
        // whatever its extension.
        if (!panel->grab().save(step.text, "PNG"))
            return fail(QStringLiteral("cannot write ") + step.text);
        return done("grab");
    }
    default:
        return fail(QStringLiteral("not a sharing step"));
    }
}

// Reads once per notification. Input beyond 4096 bytes stays in the descriptor, which remains
// readable, so the notifier fires again for the rest.
void MeetingTestHost::OnInput()
{
    char chunk[4096];
    const ssize_t got = ::read(m_inputFd, chunk, sizeof chunk);
    if (got <= 0) {
        // The driver has gone: leave rather than linger in the meeting.
        m_input->setEnabled(false);
        HostStep leave;
        leave.kind = HostStep::Kind::Leave;
        // Queued at the back, so the steps already waiting get their turn before the meeting is
        // left.
        m_steps.push_back(leave);
        RunSteps();
        return;
    }
    // A line may be split over several reads. Its first part stays in m_buffer until the newline
    // arrives: after "ab" nothing runs, and after "c\nd" the line "abc" is taken and "d" remains.
    m_buffer.append(chunk, static_cast<int>(got));
    for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
        // Trimming also removes a carriage return before the newline. Lines that are blank after
        // it are skipped without an event.
        const QByteArray line = m_buffer.left(end).trimmed();
        m_buffer.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        HostStep step;
        QString error;
        // A line that can't be parsed is reported and dropped; the lines after it are still read
        // and run.
        if (!ParseHostStep(line, &step, &error)) {
            Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), error}});
            continue;
        }
        m_steps.push_back(step);
    }
    // Runs the new steps at once instead of leaving them to the next poll. If an earlier step is
    // still waiting at the front, it is tried again first and the new ones stay behind it.
    RunSteps();
}

// Reports changes first and runs steps last, so a script sees the state that a finished Wait was
// based on before it sees the Wait's own event.
void MeetingTestHost::Poll()
{
    // The recorded-meeting page's player reports the address it would show
    // instead of starting a browser engine in every host.
    if (CVodDlg* vod = m_window.m_pMedia ? m_window.m_pMedia->VodPage() : nullptr; vod && !m_bVodPlayerReported) {
        m_bVodPlayerReported = true;
        vod->m_navigate = [](QWidget*, const QString& url) {
            Emit({{QStringLiteral("event"), QStringLiteral("player")}, {QStringLiteral("url"), url}});
        };
    }
    FollowSharePictures();
    QWidget* modal = QApplication::activeModalWidget();
    // A dialog is announced once, on the first poll that sees it in front. The main window is left
    // out, as it is not a dialog the script has to answer. Template 0 stands for a modal widget
    // that is not a CDialogBase.
    if (modal && modal != m_lastModal && modal != &m_window) {
        const auto* dialog = qobject_cast<CDialogBase*>(modal);
        Emit({{QStringLiteral("event"), QStringLiteral("dialog")},
              {QStringLiteral("template"), dialog ? dialog->TemplateId() : 0}});
    }
    // Also stored when it is null, so a dialog that opens again after a poll without one is
    // announced again even if it has the same address.
    m_lastModal = modal;
    const QJsonArray roster = Roster();
    if (roster != m_lastRoster) {
        m_lastRoster = roster;
        Emit({{QStringLiteral("event"), QStringLiteral("roster")}, {QStringLiteral("participants"), roster}});
    }
    QJsonObject state = State();
    // The snapshot is stored before the event name is added. With the name in m_lastState the two
    // would differ on each poll, and the state would be emitted without end.
    if (state != m_lastState) {
        m_lastState = state;
        state[QStringLiteral("event")] = QStringLiteral("state");
        Emit(state);
    }
    RunSteps();
}

// Runs steps until the queue is empty or one has to wait. Poll, OnInput and nested event loops all
// lead here, so a call can start while an outer one is still inside RunStep.
void MeetingTestHost::RunSteps()
{
    while (!m_steps.empty()) {
        // Taken off first: a step may open a modal dialog, whose loop polls
        // and runs the next steps (the one that ends the dialog).
        const HostStep step = m_steps.front();
        m_steps.pop_front();
        if (!RunStep(step)) {
            // Put back at the front to keep the script's order. Returning then gives the event
            // loop a chance to change the state the step waits for; looping here would freeze the
            // window.
            m_steps.push_front(step);
            return;
        }
    }
}

// Turns a panel name from the script into a widget. Null means either an unknown name or a panel
// that doesn't exist at the moment, and callers report both as "no panel".
QWidget* MeetingTestHost::Panel(const QString& name) const
{
    if (name == QLatin1String("main"))
        return &m_window;
    if (name == QLatin1String("dialog"))
        return QApplication::activeModalWidget();
    // The table is built anew on each call, because panels and call windows can be created or
    // closed between steps and a kept pointer could go stale.
    const struct
    {
        const char* name;
        QWidget* panel;
    } panels[] = {
        {"top", m_window.m_Panels.m_pTopDlg.get()},
        {"bottom", m_window.m_Panels.m_pBottomDlg.get()},
        {"userlist", m_window.m_Panels.m_pUserListDlg.get()},
        {"data", m_window.m_Panels.m_pDataDlg.get()},
        {"doclist", m_window.m_Panels.m_pDocListDlg.get()},
        {"exchange", m_window.m_Panels.m_pExchangeAreaDlg.get()},
        {"video", m_window.m_Panels.m_pVideoPanelDlg.get()},
        {"share", m_window.m_pShareController ? m_window.m_pShareController->Page() : nullptr},
        {"qa", m_window.m_Panels.m_pDataDlg ? m_window.m_Panels.m_pDataDlg->QuestionPage() : nullptr},
        // The modeless call windows (the dial pad's keys 1069-1080) and the roll call's.
        {"dialpad", m_window.m_pCalls ? m_window.m_pCalls->MakeCallDlg() : nullptr},
        {"h323", m_window.m_pCalls ? m_window.m_pCalls->H323Dlg() : nullptr},
        {"countdown", m_window.m_pCalls ? m_window.m_pCalls->Countdown() : nullptr},
        {"rollresult", m_window.m_pCalls ? m_window.m_pCalls->Result() : nullptr},
        {"media", m_window.m_pMedia ? m_window.m_pMedia->MediaPanel() : nullptr},
        {"vod", m_window.m_pMedia ? m_window.m_pMedia->VodPage() : nullptr},
    };
    for (const auto& entry : panels) {
        if (name == QLatin1String(entry.name))
            return entry.panel;
    }
    return nullptr;
}

// Carries out one step. Of the steps handled in this switch, Wait and CutScreen can return false
// to be tried again; failures are emitted as error events and return true, so the script moves on.
bool MeetingTestHost::RunStep(const HostStep& step)
{
    using Kind = HostStep::Kind;
    auto fail = [](const QString& message) {
        Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
        return true;
    };
    auto done = [](const char* name) {
        Emit({{QStringLiteral("event"), QStringLiteral("done")}, {QStringLiteral("step"), QLatin1String(name)}});
        return true;
    };
    // Looked up for each kind of step, though only some use it. A null panel is therefore no error
    // here, and the cases that need one test for it.
    QWidget* panel = Panel(step.panel);
    switch (step.kind) {
    case Kind::Press:
    case Kind::Fill: {
        if (!panel)
            return fail(QStringLiteral("no panel ") + step.panel);
        QWidget* control = GetDlgItem(panel, step.id);
        if (!control)
            return fail(QStringLiteral("no control %1 in %2").arg(step.id).arg(step.panel));
        if (step.kind == Kind::Press) {
            auto* button = qobject_cast<QAbstractButton*>(control);
            if (!button)
                return fail(QStringLiteral("control %1 is no button").arg(step.id));
            // Reported before the click, since the click may not return until a dialog it opens
            // has been ended by later steps.
            done("press");
            button->click();
            return true;
        }
        // The control's class decides how the text is put in. QPlainTextEdit doesn't derive from
        // QTextEdit and needs its own branch. On a combo box that isn't editable, text that
        // matches no entry changes nothing, yet the step is reported as done.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(step.text);
        else if (auto* text = qobject_cast<QTextEdit*>(control))
            text->setPlainText(step.text);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
            plain->setPlainText(step.text);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setCurrentText(step.text);
        else if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
            // A list's row is chosen by its text, as the user clicks it.
            const QList<QTreeWidgetItem*> rows = tree->findItems(step.text, Qt::MatchExactly);
            if (rows.isEmpty())
                return fail(QStringLiteral("no row %1 in list %2").arg(step.text).arg(step.id));
            // findItems looks at the first column of the top-level rows here. If several rows have
            // the same text, the first is chosen.
            tree->setCurrentItem(rows.front());
        } else if (auto* box = qobject_cast<QListWidget*>(control)) {
            // A list box's entry (the invitation's contacts), by its text.
            const QList<QListWidgetItem*> rows = box->findItems(step.text, Qt::MatchExactly);
            if (rows.isEmpty())
                return fail(QStringLiteral("no entry %1 in list %2").arg(step.text).arg(step.id));
            box->setCurrentItem(rows.front());
        } else
            return fail(QStringLiteral("control %1 is no edit").arg(step.id));
        return done("fill");
    }
    case Kind::Menu:
        if (!panel)
            return fail(QStringLiteral("no panel ") + step.panel);
        // The done event follows the call, so if the command runs a modal dialog, the events of
        // the steps that end it come first.
        SendMessage(panel, WM_COMMAND, static_cast<WPARAM>(step.id), 0);
        return done("menu");
    case Kind::SysMenu:
        // System commands go to the main window, whatever panel the step names.
        SendMessage(&m_window, WM_SYSCOMMAND, static_cast<WPARAM>(step.id), 0);
        return done("sysmenu");
    case Kind::EndDialog: {
        auto* dialog = qobject_cast<CDialogBase*>(QApplication::activeModalWidget());
        // The main window is refused even when it is the active modal widget; otherwise this step
        // would end the meeting window instead of a dialog in front of it.
        if (!dialog || dialog == &m_window)
            return fail(QStringLiteral("no modal dialog"));
        dialog->EndDialog(step.id);
        return done("end-dialog");
    }
    case Kind::AnswerBoxes:
        // Holds for the message boxes from now on, until another such step replaces it.
        m_boxAnswer = step.id;
        return done("answer-boxes");
    case Kind::Wait: {
        // The deadline is set on the first try and kept across retries, so polling doesn't extend
        // it. With a timeout of 1000 ms and a poll each 40 ms the step is tried about 25 times.
        if (!m_waitDeadline)
            m_waitDeadline = QDeadlineTimer(step.timeoutMs);
        // The comparison of JSON values is strict about type: the number 1 matches neither the
        // text "1" nor true. A key that is absent from the state gives an undefined value.
        const bool reached = State().value(step.key) == step.value;
        if (!reached && !m_waitDeadline->hasExpired())
            return false;
        // Cleared for the next waiting step, which would otherwise inherit an expired deadline. A
        // timeout is reported as a waited event with ok false, not as an error.
        m_waitDeadline.reset();
        Emit({{QStringLiteral("event"), QStringLiteral("waited")},
              {QStringLiteral("key"), step.key},
              {QStringLiteral("ok"), reached}});
        return true;
    }
    case Kind::State: {
        // Answers on request even if nothing has changed, with the roster included. m_lastState is
        // left alone, so the polls' own change reports are unaffected.
        QJsonObject state = State();
        state[QStringLiteral("event")] = QStringLiteral("state");
        state[QStringLiteral("roster")] = Roster();
        Emit(state);
        return true;
    }
    case Kind::Exit:
        // Reported first, because the call may run a dialog or take the meeting down before it
        // returns. The same holds for Leave below.
        done("exit");
        m_window.Exit();
        return true;
    case Kind::Leave:
        done("leave");
        m_window.LeaveConfirmed();
        return true;
    case Kind::SelectUser:
        return SelectUser(static_cast<uint32_t>(step.id));
    case Kind::CutScreen:
        return CutScreen(step);
    case Kind::Check: {
        auto* list = panel ? qobject_cast<CListCtrlEx*>(GetDlgItem(panel, step.id)) : nullptr;
        if (!list)
            return fail(QStringLiteral("no check list %1 in %2").arg(step.id).arg(step.panel));
        int row = 0;
        // Rows are matched by the data stored under Qt::UserRole in column 0, not by the text on
        // show. A row without an item there is passed over, and the loop ending at rowCount()
        // means no match.
        while (row < list->rowCount()
               && !(list->item(row, 0) && list->item(row, 0)->data(Qt::UserRole).toString() == step.text))
            ++row;
        QRect cell;
        if (row == list->rowCount() || !list->GetCellRect(row, step.column, cell))
            return fail(QStringLiteral("no row ") + step.text);
        done("check");
        // A real click on the cell's check box, as the user makes it.
        const QPointF point = CListCtrlEx::CheckBoxRect(cell).center();
        // An item view receives its mouse events through the viewport, so the point is in viewport
        // coordinates and the events are sent there, not to the list itself.
        const QPointF global = list->viewport()->mapToGlobal(point);
        QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
        return true;
    }
    case Kind::Ask:
        if (!m_window.m_Panels.m_pDataDlg)
            return fail(QStringLiteral("no data area"));
        // Emits the data area's signal directly with the question's text, without going through an
        // input field.
        m_window.m_Panels.m_pDataDlg->m_sigAskQuestion.Emit(step.text.toStdString());
        return done("ask");
    case Kind::Share:
    case Kind::GiveControl:
    case Kind::ViewClick:
    case Kind::Grab:
    case Kind::Look:
        return RunShareStep(step);
    case Kind::QaSelect:
    case Kind::QaAssign: {
        CAnswerQuestDlg* page = m_window.m_Panels.m_pDataDlg ? m_window.m_Panels.m_pDataDlg->QuestionPage() : nullptr;
        if (!page)
            return fail(QStringLiteral("no questions page"));
        if (step.kind == Kind::QaAssign) {
            const uint32_t chosen = static_cast<uint32_t>(step.id);
            // The picker returns the id from the step, so the assign command below gets its user
            // without a window. It has to be set before the command runs.
            page->SetUserPicker([chosen] { return chosen; });
            done("qa-assign");
            page->OnMenuCommand(QABoard::ID_QA_ASSIGN);
            return true;
        }
        return SelectQuestion(*page, step.text);
    }
    case Kind::VoteRow: {
        // A click on the vote list's row, as the user selects it.
        CVoteDlg* page = m_window.m_Panels.m_pDataDlg ? m_window.m_Panels.m_pDataDlg->VotePage() : nullptr;
        if (!page || step.id >= page->RowCount())
            return fail(QStringLiteral("no vote row %1").arg(step.id));
        done("vote-row");
        page->List()->selectRow(step.id);
        return true;
    }
    case Kind::MediaOpen: {
        CMediaDlg* media = m_window.m_pMedia ? m_window.m_pMedia->MediaPanel() : nullptr;
        if (!media)
            return fail(QStringLiteral("no media panel"));
        const QString file = step.text;
        // The hook answers with this path in place of a file dialog. It keeps its own copy of the
        // path and stays set, so a later press of the open button gets the same file until another
        // step replaces it.
        media->m_chooseFile = [file](QWidget*) { return file; };
        done("media-open");
        media->GetControl<QAbstractButton>(CMediaDlg::IDC_OPEN)->click();
        return true;
    }
    case Kind::VodStart: {
        CVodDlg* vod = m_window.m_pMedia ? m_window.m_pMedia->VodPage() : nullptr;
        if (!vod || !vod->RecordList() || step.id >= vod->RecordList()->rowCount())
            return fail(QStringLiteral("no recording row %1").arg(step.id));
        // The link's click, as the list posts it.
        PostMessage(vod, WM_LISTEX_DOWNFILE, static_cast<WPARAM>(step.id), 0);
        // The message is only posted at this point, so done means it is queued, not that playback
        // has begun. A script that needs the player waits for the "player" event or the "vod"
        // value.
        return done("vod-start");
    }
    case Kind::VoteOption: {
        // Ticks option `id` of the answering wizard's page on show.
        auto* sheet = qobject_cast<CVoteShowSheet*>(QApplication::activeModalWidget());
        // The option belongs to the page the wizard has on show. Without a wizard in front, or
        // with an index past the page's options, the step fails.
        CPropPageVote* page = sheet ? sheet->GetPage(sheet->GetActiveIndex()) : nullptr;
        if (!page || step.id >= static_cast<int>(page->OptionControls().size()))
            return fail(QStringLiteral("no vote option %1").arg(step.id));
        page->OptionControls()[static_cast<size_t>(step.id)]->click();
        return done("vote-option");
    }
    case Kind::ChooseFile: {
        if (!m_window.m_pDocuments)
            return fail(QStringLiteral("no document uploads"));
        const QString path = step.text;
        // Sets the answer to later file questions and uploads nothing itself, so this step has to
        // come before the one that makes the program ask. The path is captured by value because it
        // is used after this step has ended.
        m_window.m_pDocuments->SetFileAsker([path](const QString&, const QString&) { return path; });
        return done("choose-file");
    }
    case Kind::UploadDocument:
        if (!m_window.m_Panels.m_pDataDlg)
            return fail(QStringLiteral("no data area"));
        // Reported before the signal, as its handlers run within Emit and may open a dialog.
        done("upload-document");
        m_window.m_Panels.m_pDataDlg->m_sigUploadDocument.Emit();
        return true;
    case Kind::Format:
    case Kind::Upload:
    case Kind::Download:
    case Kind::DeleteUpload:
        return RunChatFileStep(step);
    }
    return true;
}

// Describes the questions the board currently shows, in the board's order.
QJsonArray MeetingTestHost::QuestionEntries(const CAnswerQuestDlg& page)
{
    QJsonArray entries;
    for (const QAViewItem& item : page.Board().Shown()) {
        QJsonArray answers;
        for (int i = 2; i < item.LineCount(); ++i)
            answers.append(item.lines[static_cast<size_t>(i)]);
        // "answered" is derived from the header ending with the answered label, so it depends on
        // the header being built with that same label text.
        entries.append(QJsonObject{{QStringLiteral("id"), static_cast<double>(item.id)},
                                   {QStringLiteral("text"), QString::fromStdString(item.message)},
                                   {QStringLiteral("header"), item.lines[0]},
                                   {QStringLiteral("answered"), item.lines[0].endsWith(g_AQ_Label_Answered)},
                                   {QStringLiteral("pushed"), item.pushed},
                                   {QStringLiteral("voice"), item.voice},
                                   {QStringLiteral("published"), item.published},
                                   {QStringLiteral("answers"), answers}});
    }
    return entries;
}

// Prepares the context menu for the question with this text and reports which commands are enabled
// and checked, without opening the menu. An unknown text is no error: the event then carries id 0,
// shown false and empty lists.
bool MeetingTestHost::SelectQuestion(CAnswerQuestDlg& page, const QString& text)
{
    const std::string message = text.toStdString();
    uint32_t id = 0;
    for (const QAViewItem& item : page.Board().Shown()) {
        // The search goes on after a match, so among questions with the same text the last one
        // shown is taken.
        if (item.message == message)
            id = item.id;
    }
    QJsonObject event{{QStringLiteral("event"), QStringLiteral("qa-menu")}, {QStringLiteral("id"), static_cast<double>(id)}};
    // PrepareMenu comes before the actions are read, because it brings the menu up to date for
    // this question; it isn't called for id 0.
    const bool shown = id != 0 && page.PrepareMenu(id);
    event[QStringLiteral("shown")] = shown;
    QJsonArray enabled;
    QJsonArray checked;
    if (QMenu* popup = shown ? GetSubMenu(page.ContextMenu(), 0) : nullptr) {
        for (QAction* action : popup->actions()) {
            if (action->isEnabled())
                enabled.append(MenuCommandOf(action));
            if (action->isChecked())
                checked.append(MenuCommandOf(action));
        }
    }
    event[QStringLiteral("enabled")] = enabled;
    event[QStringLiteral("checked")] = checked;
    Emit(event);
    return true;
}

// Selects a participant's row and reports the commands its context menu would offer, without
// opening the menu. Like SelectQuestion, it reports a missing user through shown false instead of
// an error.
bool MeetingTestHost::SelectUser(uint32_t userId)
{
    CUserListDlg* list = m_window.m_Panels.m_pUserListDlg.get();
    int row = -1;
    // The loop ends at the first match because row is then no longer negative. Without a list it
    // doesn't run at all, and row stays -1.
    for (int i = 0; list && i < list->GetRowCount() && row < 0; ++i) {
        if (list->GetRowParticipant(i) == userId)
            row = i;
    }
    QJsonObject event{{QStringLiteral("event"), QStringLiteral("user-menu")}, {QStringLiteral("id"), static_cast<double>(userId)}};
    // This event has no "enabled" and "checked" keys, unlike the one for a user who was found.
    if (row < 0) {
        event[QStringLiteral("shown")] = false;
        Emit(event);
        return true;
    }
    list->SelectRow(row);
    // The row is selected first and the menu prepared for it afterwards, as with a right click. If
    // the menu isn't to be shown, both command lists stay empty.
    const bool shown = list->PrepareContextMenu(row);
    QJsonArray enabled;
    QJsonArray checked;
    if (QMenu* menu = list->ContextMenu(); shown && menu) {
        for (QAction* action : menu->actions()) {
            const int command = MenuCommandOf(action);
            // Entries without a positive command, such as separators, can't be chosen by a command
            // id and are left out.
            if (command <= 0)
                continue;
            if (action->isEnabled())
                enabled.append(command);
            if (action->isChecked())
                checked.append(command);
        }
    }
    event[QStringLiteral("shown")] = shown;
    event[QStringLiteral("enabled")] = enabled;
    event[QStringLiteral("checked")] = checked;
    Emit(event);
    return true;
}

// Makes a selection on the screenshot overlay and confirms it. The overlay may open some time
// after the step that asks for it, so this step returns false until it is visible or the timeout
// has passed.
bool MeetingTestHost::CutScreen(const HostStep& step)
{
    QWidget* overlay = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == QLatin1String("CatchScreen"))
            overlay = widget;
    }
    // Uses the same deadline as Wait. They can't mix, because a waiting step goes back to the
    // front of the queue and the deadline is cleared before the next one starts.
    if (!m_waitDeadline)
        m_waitDeadline = QDeadlineTimer(step.timeoutMs);
    if (!overlay && !m_waitDeadline->hasExpired())
        return false;
    m_waitDeadline.reset();
    if (!overlay) {
        Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), QStringLiteral("no screenshot overlay")}});
        return true;
    }
    // A new selection starts 4 px right of and below the press.
    auto mouse = [overlay](QEvent::Type type, QPoint point) {
        // After the release no button is down, while the press and the move have the left button
        // held; a move without it would not be a drag.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, QPointF(point), overlay->mapToGlobal(QPointF(point)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(overlay, &event);
    };
    // For x 100, y 80, width 200 and height 50 the press is at 96,76, so the selection starts at
    // 100,80, and the drag ends at 300,130. The points are relative to the overlay.
    mouse(QEvent::MouseButtonPress, QPoint(step.x - 4, step.y - 4));
    mouse(QEvent::MouseMove, QPoint(step.x + step.width, step.y + step.height));
    mouse(QEvent::MouseButtonRelease, QPoint(step.x + step.width, step.y + step.height));
    auto* ok = overlay->findChild<QPushButton*>(QStringLiteral("CatchScreen.ok"));
    // The button is looked up after the drag and must be visible, which serves as the sign that
    // the drag produced a selection.
    if (!ok || !ok->isVisible()) {
        Emit({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), QStringLiteral("no selection")}});
        return true;
    }
    // The click comes before the done event here, so done means the click has been handled.
    ok->click();
    Emit({{QStringLiteral("event"), QStringLiteral("done")}, {QStringLiteral("step"), QStringLiteral("cut-screen")}});
    return true;
}
