#pragma once
// The program-wide UI-text table: one QString per key of section "MeetingDlg",
// named g_<key>. The loaders (LanguageLoader.h) are its only writers and run on
// the UI thread; UI-thread code reads the entries directly. Code on other
// threads (media-client sink, conversion worker) reads through UiText(), which
// copies the entry under the table's lock, so a language switch never replaces
// a string while another thread is copying it.

#include <QString>

#include <array>
#include <cstddef>

#define LANGUAGE_KEY(name, key, loader) extern QString g_##name;
#include "LanguageKeys.def"
#undef LANGUAGE_KEY

// Shown after a failed vote query or update. The original files have no key
// for them; our own keys (kOwnLanguageKeys) fill them, so no failure message
// is empty.
extern QString g_strVoteGetFailed;
extern QString g_strVoteUpdateFailed;
extern QString g_strVoteWizardNext;
extern QString g_strVoteWizardFinish;
extern QString g_strFileTransferFailed;
extern QString g_strFileTransferBadAddress;
// The meeting server refused the join as busy; the window tries again.
extern QString g_strServerBusy;
extern QString g_strShareRegion;
extern QString g_strShareControlHint;
extern QString g_strQuestionBoxLabel;
extern QString g_strAnswerBoxLabel;
// The recorded-meetings tab of the live product ("录播" in Chinese).
extern QString g_strVodTab;
// The chairman's own bottom bar when everybody's video follows his, and no longer.
extern QString g_strOthersFollowYourVideo;
extern QString g_strOthersStopFollowingYourVideo;
// An attendee's prize-draw window while the host's draw runs.
extern QString g_strPrizeDrawing;
// A file larger than 50 MB: said apart from an empty one.
extern QString g_strFileTooLarge;
// A password check the server refused before checking it: too many failed ones
// (%1 the seconds it names), or too many under way at once.
extern QString g_strTooManyAttempts;
extern QString g_strTooManyAttemptsLater;
extern QString g_strServerBusyTryAgain;
// A media file the panel could not open (%1 its name).
extern QString g_strMediaCannotPlay;
// A finished local recording no program of the desktop opens (%1 where it is).
extern QString g_strNoProgramOpensRecording;
// A document upload that failed (%1 the file's name), and one the server
// refused as damaged or not of its type.
extern QString g_strUploadFailedNamed;
extern QString g_strUploadRefusedAsDamaged;
// The meeting window's own item of its window menu.
extern QString g_strAboutBox;
// A document opened from the list needs the control right the user lacks.
extern QString g_strDocNeedsControl;

struct LanguageKey {
    const char* key;  // as passed to the lookup, trailing blanks included
    QString* entry;
    int loader;       // 1, 2 or 3: which of the three loaders reads it
};

inline constexpr std::size_t kLanguageKeyCount = 0
#define LANGUAGE_KEY(name, key, loader) +1
#include "LanguageKeys.def"
#undef LANGUAGE_KEY
    ;

// The size is spelled out: deducing it from 488 initialisers exceeds clang's
// fold-expression limit.
inline constexpr std::array<LanguageKey, kLanguageKeyCount> kLanguageKeys = {{
#define LANGUAGE_KEY(name, key, loader) LanguageKey{key, &g_##name, loader},
#include "LanguageKeys.def"
#undef LANGUAGE_KEY
}};

// Keys of our own, read with the third loader's share after the table's keys.
inline constexpr auto kOwnLanguageKeys = std::to_array<LanguageKey>({
    LanguageKey{"VOTE_GetInfo_Failed", &g_strVoteGetFailed, 3},
    LanguageKey{"VOTE_Update_Failed", &g_strVoteUpdateFailed, 3},
    // The answering wizard's buttons (a property sheet takes them from the system).
    LanguageKey{"VOTE_Wizard_Next", &g_strVoteWizardNext, 3},
    LanguageKey{"VOTE_Wizard_Finish", &g_strVoteWizardFinish, 3},
    LanguageKey{"fileTransfer_failed", &g_strFileTransferFailed, 3},
    LanguageKey{"fileTransfer_badAddress", &g_strFileTransferBadAddress, 3},
    LanguageKey{"MRC_S2C_serverBusy", &g_strServerBusy, 3},
    // The share chooser's region button, a fixed Chinese text at first.
    LanguageKey{"APP_label_Region", &g_strShareRegion, 3},
    // Said on the sharing page while an own share gives no remote control;
    // %1 is the share kind that does.
    LanguageKey{"APP_label_ControlHint", &g_strShareControlHint, 3},
    // What the question dialog's two boxes hold, in answer mode.
    LanguageKey{"QA_label_QuestionBox", &g_strQuestionBoxLabel, 3},
    LanguageKey{"QA_label_AnswerBox", &g_strAnswerBoxLabel, 3},
    LanguageKey{"VOD_Tab_Title", &g_strVodTab, 3},
    LanguageKey{"BOTTOMDLG_static_OthersFollowYourVideo", &g_strOthersFollowYourVideo, 3},
    LanguageKey{"BOTTOMDLG_static_OthersStopFollowingYourVideo", &g_strOthersStopFollowingYourVideo, 3},
    LanguageKey{"Prize_label_Drawing", &g_strPrizeDrawing, 3},
    LanguageKey{"fileTransfer_file_tooLarge", &g_strFileTooLarge, 3},
    LanguageKey{"Refusal_tooManyAttempts", &g_strTooManyAttempts, 3},
    LanguageKey{"Refusal_tooManyAttemptsLater", &g_strTooManyAttemptsLater, 3},
    LanguageKey{"Refusal_serverBusy", &g_strServerBusyTryAgain, 3},
    LanguageKey{"Media_alert_cannotPlay", &g_strMediaCannotPlay, 3},
    LanguageKey{"RS_label_noOpener", &g_strNoProgramOpensRecording, 3},
    LanguageKey{"PM_label_upload_failedNamed", &g_strUploadFailedNamed, 3},
    LanguageKey{"PM_label_upload_refusedDamaged", &g_strUploadRefusedAsDamaged, 3},
    LanguageKey{"MRC_menu_About", &g_strAboutBox, 3},
    LanguageKey{"DOC_label_NeedControl", &g_strDocNeedsControl, 3},
});

// A copy of an entry, taken under the table's lock: for readers off the UI thread.
QString UiText(const QString& entry);

// Replaces an entry under the table's lock; only the loaders call it.
void SetUiText(QString& entry, const QString& text);
