#pragma once
// The program's controls the journeys press and read, by their dialog ids,
// and the small look-ups on them that several journeys make.

#include <QRect>
#include <QString>

class JourneyParticipant;
class QJsonObject;

// The top bar.
inline constexpr int kLiveButton = 1000;
inline constexpr int kSpeakButton = 1015;
inline constexpr int kChairmanButton = 1024;
inline constexpr int kSettingsButton = 1028;
inline constexpr int kLayoutButton = 1031;
inline constexpr int kLanguageButton = 1032;
inline constexpr int kToolsButton = 1114;

// The bottom bar.
inline constexpr int kStatusText = 1069; // the room information
inline constexpr int kLiveStatus = 1075;
inline constexpr int kVolume = 1298;

// The chat pane and the system broadcast.
inline constexpr int kChatReceived = 1007;
inline constexpr int kChatInput = 1008;
inline constexpr int kChatSend = 1040;
inline constexpr int kBroadcastText = 1301;

// A video tile's toolbar, the video panel and the video settings.
inline constexpr int kAdjustClose = 2;
inline constexpr int kTileConfig = 1028;
inline constexpr int kTileMainVideo = 1041;
inline constexpr int kTileFullScreen = 1042;
inline constexpr int kPanelMaximize = 1069;
inline constexpr int kCycleOk = 1093;

// The settings: Apply, and the own picture's choice.
inline constexpr int kBrowse = 1062;
inline constexpr int kApply = 1110;
inline constexpr int kPictureChoice = 1343;
inline constexpr int kPicturePath = 1344;

// Sharing: the program chooser, the share area and the participant picker.
inline constexpr int kShareMaximize = 1042;
inline constexpr int kChooserOk = 1060;
inline constexpr int kChooserList = 1105;
inline constexpr int kShareButton = 1260;
inline constexpr int kPickerOk = 1060;
inline constexpr int kPickerList = 1266;

// The shared files page.
inline constexpr int kUploadDeleteColumn = 3;
inline constexpr int kDownloadList = 1164;
inline constexpr int kUploadList = 1165;
inline constexpr int kUploadButton = 1167;

// The questions page and the question dialog.
inline const QString kQuestions = QStringLiteral("CAnswerQuestDlg");
inline constexpr int kAsk = 1069;
inline constexpr int kDialogInput = 1200;
inline constexpr int kQuestionInput = 1200;
inline constexpr int kDialogOk = 1201;
inline constexpr int kQuestionOk = 1201;

// The votes page and the vote editor.
inline constexpr int kCreateVote = 1021;
inline constexpr int kStartVote = 1070;
inline constexpr int kStopVote = 1071;
inline constexpr int kVoteList = 1166;
inline constexpr int kUnlimited = 1170;
inline constexpr int kVoteSave = 1177;
inline constexpr int kVoteQuestions = 1182;
inline constexpr int kVoteTitle = 1183;
inline constexpr int kWizardFinish = 12325;

// The invitation, roll call and prize draw.
inline constexpr int kInviteLink = 1055;
inline constexpr int kPrizeName = 1057;
inline constexpr int kPrizeSelectAll = 1069;
inline constexpr int kPrizeStart = 1071;
inline constexpr int kReplyTime = 1107;

// The dial pad and the H.323 window.
inline constexpr int kH323Button = 1; // Call
inline constexpr int kDialKeyOne = 1069;
inline constexpr int kDialKeyZero = 1078;
inline constexpr int kDialCall = 1080;
inline constexpr int kH323Address = 1400;
inline constexpr int kH323State = 1401;

// Media, recording and the recorded meetings.
inline constexpr int kRecordOpen = 1060;
inline constexpr int kRecordClose = 1061;
inline constexpr int kRecordBrowse = 1062;
inline constexpr int kRecordOk = 1063;
inline constexpr int kMediaOpen = 1069;
inline constexpr int kVodRefresh = 1069;
inline constexpr int kMediaStop = 1071;
inline constexpr int kMediaEnd = 1269;
inline constexpr int kRecordFile = 1285;

// The rectangle an answer of the program names ("rect"), empty when none.
QRect RectOf(const QJsonObject& answer);
// Some line of the chat pane holds `line`.
bool ChatShows(JourneyParticipant& participant, const QString& line);
// The open menu shows an item of that text.
bool MenuItemShown(JourneyParticipant& user, const QString& text);
// The user id of the participant's row in seenBy's list, 0 when none.
int UserId(JourneyParticipant& seenBy, const QString& name);
// A click into the participant's row of the list (a third of the way in).
void ClickRosterRow(JourneyParticipant& participant, const QString& name);
