/*
 * Builds the bottom bar's layout rows and its clock, live-state and upload texts from the
 * arguments and the global language strings. No state is kept between calls.
 */
#include "BottomBarText.h"

#include "CMeetingApp.h"
#include "LanguageTexts.h"

#include <algorithm>

std::vector<std::string> BottomBarText::LayoutRows(bool useAudio, bool showTextChat, const BottomBarWidths& widths)
{
    // The four strings grow together: each width added to columns needs one cell in each of the
    // three rows, even an empty one. Audio, for example, adds four widths and four cells per row.
    std::string columns = "zzz";
    std::string first = "2";
    std::string second = "8";
    std::string third = "2";
    if (useAudio) {
        columns += ",20,75,20,100";
        first += ",MacBtn,,VolBtn,VolSlider";
        second += ",+,ProVolume,+,+";
        third += ",+,,+,+";
    }
    columns += CMeetingApp::FormatString(",%d,%d,%d,%d,X", widths.start, widths.end, widths.live,
                                         std::min(widths.name, kMaxNameWidth));
    first += ",StartTime,EndTime,LiveStatus,-,RoomInfoText";
    second += ",+,+,+,+,+";
    third += ",+,+,+,+,+";
    if (showTextChat) {
        columns += CMeetingApp::FormatString(",%d", widths.chat);
        first += ",TextChatBtn";
        second += ",+";
        third += ",+";
    }
    return {"EvaLayout, 2,2, 8, 8", columns, first, second, third};
}

BottomClockTexts BottomBarText::ClockTexts(int first, int second)
{
    BottomClockTexts texts;
    // A second value of 0 selects the single-text form. Any other value, negative ones included,
    // fills the second text too, up to and including kFarOffEnd.
    if (second != 0) {
        texts.first = g_CBM_label_time_hold + CMeetingApp::FormatDuration(first);
        if (second <= kFarOffEnd) {
            texts.second = g_CBM_label_time_spare + CMeetingApp::FormatDuration(second);
            texts.showSecond = true;
        }
    } else {
        texts.first = g_MRC_meetingTimeStart + CMeetingApp::FormatDuration(first) + g_MRC_meetingStartBefor;
    }
    return texts;
}

QString BottomBarText::LiveStateText(int state)
{
    if (state == 0)
        return g_BOTTOMDLG_btn_LiveNotStart;
    if (state == 1)
        return g_BOTTOMDLG_btn_Living;
    // Any state other than 0 and 1 gets the pause text.
    return g_BOTTOMDLG_btn_LivePause;
}

QString BottomBarText::UploadProgressText(long long done, long long size)
{
    // The division rounds down, so 999 of 1000 gives 99 and the conversion text waits until done
    // reaches size. A size of zero or less reads as 0%.
    const long long percent = size > 0 ? done * 100 / size : 0;
    if (percent >= 100)
        return g_PM_label_convert_act;
    return g_PM_label_upload_Progress + QString::number(percent) + QLatin1Char('%');
}

const QString* BottomBarText::TableEntry(const QString& text)
{
    // Addresses are compared, not contents: a copy of a language string yields null, so callers
    // must pass the global itself.
    const auto isText = [&text](const LanguageKey& key) { return key.entry == &text; };
    if (std::any_of(kLanguageKeys.begin(), kLanguageKeys.end(), isText)
        || std::any_of(kOwnLanguageKeys.begin(), kOwnLanguageKeys.end(), isText))
        return &text;
    return nullptr;
}
