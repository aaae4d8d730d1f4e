/*
 * Holds the storage of the UI-text table and the one lock over it. Entries come from
 * LanguageKeys.def or are spelled out after it, and all start empty. UiText takes the lock shared
 * and SetUiText takes it exclusively, so copies may run side by side but not beside a write.
 */
#include "LanguageTexts.h"

#include <mutex>
#include <shared_mutex>

#define LANGUAGE_KEY(name, key, loader) QString g_##name;
#include "LanguageKeys.def"
#undef LANGUAGE_KEY

QString g_strVoteGetFailed;
QString g_strVoteUpdateFailed;
QString g_strVoteWizardNext;
QString g_strVoteWizardFinish;
QString g_strFileTransferFailed;
QString g_strFileTransferBadAddress;
QString g_strServerBusy;
QString g_strShareRegion;
QString g_strShareControlHint;
QString g_strQuestionBoxLabel;
QString g_strAnswerBoxLabel;
QString g_strVodTab;
QString g_strOthersFollowYourVideo;
QString g_strOthersStopFollowingYourVideo;
QString g_strPrizeDrawing;
QString g_strFileTooLarge;
QString g_strTooManyAttempts;
QString g_strTooManyAttemptsLater;
QString g_strServerBusyTryAgain;
QString g_strMediaCannotPlay;
QString g_strNoProgramOpensRecording;
QString g_strUploadFailedNamed;
QString g_strUploadRefusedAsDamaged;
QString g_strAboutBox;
QString g_strDocNeedsControl;

namespace {

std::shared_mutex& TableLock()
{
    // Built on first use, which the language makes thread-safe.
    static std::shared_mutex lock;
    return lock;
}

} // namespace

QString UiText(const QString& entry)
{
    std::shared_lock guard(TableLock());
    // The copy is complete before the guard releases the lock.
    return entry;
}

void SetUiText(QString& entry, const QString& text)
{
    std::unique_lock guard(TableLock());
    entry = text;
}
