// Gallery pages of the prize draw (set-up, typed names, the draw window in
// both modes), the dial pad and the H.323 window.
#include "CAddNameDlg.h"
#include "CGetPrizeDlg.h"
#include "CH323Dlg.h"
#include "CMakeCallDlg.h"
#include "CPrizeDlg.h"
#include "GalleryRegistry.h"
#include "LanguageTexts.h"
#include "TestMeetingCore.h"

#include <QPushButton>

GALLERY_PAGE("dialog-prize")
{
    // Declared before the dialog, which holds a reference to it and is destroyed first.
    TestMeetingCore core;
    CPrizeDlg dialog(core);
    // Must precede Create, since the window is set up for one mode as it is created.
    dialog.SetDrawHost(false);
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("waiting"), dialog);
    // Ends the wait: the name label takes this text and IDC_STOP becomes an enabled close button.
    dialog.ShowResult(g_Prize_label_PrizeUser + QStringLiteral("Bob"));
    context.Shot(QStringLiteral("winner"), dialog);
}

GALLERY_PAGE("dialog-prize-host")
{
    TestMeetingCore core;
    CPrizeDlg dialog(core);
    for (const char* name : {"Bea Lindqvist", "Test", "Cid"})
        dialog.AddCandidate(PrizeCandidate{0, name, false});
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("running"), dialog);
    // Goes through the real button because OnStop is private; the first press only ends the draw,
    // so the window can still be shot.
    dialog.GetControl<QPushButton>(CPrizeDlg::IDC_STOP)->click();
    context.Shot(QStringLiteral("stopped"), dialog);
}

GALLERY_PAGE("dialog-getprize")
{
    TestMeetingCore core;
    CGetPrizeDlg dialog(core);
    // The types 1, 0 and 2 cover every role that RoleText knows.
    dialog.AddParticipant(1, QStringLiteral("Test"), 1);
    dialog.AddParticipant(2, QStringLiteral("Bea Lindqvist"), 0);
    dialog.AddParticipant(3, QStringLiteral("Cid"), 2);
    dialog.SetNameAsker([](QString& text) {
        text = QStringLiteral("Dee\r\nEva");
        return true;
    });
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("participants"), dialog);
    dialog.OnAddNames();
    // Id and name both equal those of the second participant, as RemoveWinner needs for a match.
    dialog.OnWinner(PrizeCandidate{2, "Bea Lindqvist", false});
    context.Shot(QStringLiteral("after-a-draw"), dialog);
}

GALLERY_PAGE("dialog-addname")
{
    CAddNameDlg dialog;
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("empty"), dialog);
}

GALLERY_PAGE("dialog-makecall")
{
    TestMeetingCore core;
    CMakeCallDlg dialog(core);
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("idle"), dialog);
    // Types "0123", which the next press dials as "27452123"; the blank nickname box then receives
    // "0123".
    for (const int key : {1078, 1069, 1070, 1071})
        dialog.OnKey(key);
    dialog.OnCallButton();
    context.Shot(QStringLiteral("dialling"), dialog);
    // The press above placed a call, so this state keeps the button on hang-up.
    dialog.SetCallState(CMakeCallDlg::kCalling);
    context.Shot(QStringLiteral("ringing"), dialog);
    dialog.SetCallState(CMakeCallDlg::kActive);
    context.Shot(QStringLiteral("active"), dialog);
}

GALLERY_PAGE("dialog-h323")
{
    TestMeetingCore core;
    CH323Dlg dialog(core);
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("idle"), dialog);
    // No call was placed from this window, so the state line changes while the button still offers
    // to call.
    dialog.SetCallState(CH323Dlg::kRinging);
    context.Shot(QStringLiteral("ringing"), dialog);
}
