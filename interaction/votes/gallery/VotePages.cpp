// Gallery pages of the vote editor (a new vote with the sample text, a stored
// vote loaded for a change), the vote page by selected status and with the
// result view, and the answering wizard's three page kinds.
#include "AMFVariant.h"
#include "BallotInfo.h"
#include "CCreateVoteDlg.h"
#include "CPropPageVote.h"
#include "CVoteDlg.h"
#include "CVoteShowSheet.h"
#include "IVotePageHost.h"
#include "GalleryRegistry.h"
#include "VoteInfo.h"

// Shows the editor twice, once with its own defaults and once after SetVote. The second shot goes
// through the editor's loading of a record and sets no control by hand.
GALLERY_PAGE("dialog-createvote")
{
    CCreateVoteDlg dialog;
    dialog.Create(nullptr, false);
    context.Shot(QStringLiteral("new"), dialog);

    VoteInfo stored;
    stored.title = "Team lunch";
    stored.type = VoteInfo::kTypeSigned;
    stored.expireTime = 5;
    stored.questions = {{"Where shall we eat?", {"Pizza place", "Noodle bar", "Canteen"}}, {"Anything else?", {}}};
    CCreateVoteDlg change;
    // SetVote comes before Create, as in the editor's test, and takes the keyed record that
    // ToVariant builds, not the VoteInfo itself.
    change.SetVote(stored.ToVariant("1001"));
    change.Create(nullptr, false);
    context.Shot(QStringLiteral("change"), change);
}

namespace {

// The page's meeting for the gallery: nothing is sent.
class GalleryVoteHost : public IVotePageHost {
public:
    void CallWebService(const std::string&, const std::string&, const AMFVariant&) override {}
    void PublishBallot(unsigned, int) override {}
    void RemoveBallot(unsigned) override {}
    void AnnounceVoteDeleted(unsigned) override {}
    void ReleaseVoteResult(unsigned) override {}
    void SendOtherVote(const std::string&) override {}
    // Reports no active vote, whatever the rows of the page say.
    int VoteActive() const override { return 0; }
    void SetVoteActive(int) override {}
    std::string MeetingId() const override { return "1001"; }
    // A loopback base, so an address built from it stays on this machine.
    QString WebBaseUrl() const override { return QStringLiteral("http://127.0.0.1:9"); }
};

// One row as VoteGridRow reads it. Status and type go in as numbers, the minutes and isresultshow
// as texts; the reader takes both forms. Minutes of 0 mean no time limit.
AMFVariant GalleryVoteRow(const char* id, const char* title, int status, int type, int minutes)
{
    AMFVariant row = AMFVariant::MakeObject();
    row["voteid"] = id;
    row["title"] = title;
    row["status"] = status;
    row["type"] = type;
    row["ismustanswer"] = 1;
    row["expiretime"] = std::to_string(minutes);
    row["isresultshow"] = "1";
    return row;
}

} // namespace

GALLERY_PAGE("dialog-vote")
{
    GalleryVoteHost host;
    CVoteDlg page(host);
    // The result view stays empty here: the browser engine is the browser
    // control's own gallery page.
    page.SetResultNavigator([](QWidget*, const QString&) {});
    page.Create(nullptr, false);
    page.resize(820, 520);
    page.SetVoteRights(1, true);
    AMFVariant rows = AMFVariant::MakeArray();
    // The rows have status 1, 2 and 3 in this order, so a row's index is also the index of its
    // name in the list of shot names below.
    rows.PushToArray(GalleryVoteRow("1", "Team lunch", 1, 0, 5));
    rows.PushToArray(GalleryVoteRow("2", "Next meeting day", 2, 1, 0));
    rows.PushToArray(GalleryVoteRow("3", "Demo vote", 3, 1, 10));
    page.FillVoteList(rows);
    context.Shot(QStringLiteral("none-selected"), page);
    const char* const names[] = {"created", "running", "ended"};
    for (int row = 0; row < 3; ++row) {
        page.SelectRow(row);
        context.Shot(QString::fromLatin1(names[row]), page);
    }
    // The loop above leaves the ended row selected, so the running row must be selected again
    // before the countdown shot.
    page.UpdateCountdown(95, 0, false);
    page.SelectRow(1);
    context.Shot(QStringLiteral("countdown"), page);
    // Back to the ended row first: status 3 is the only one for which the button matrix offers the
    // result view.
    page.SelectRow(2);
    page.ShowResult();
    context.Shot(QStringLiteral("result-view"), page);
}

GALLERY_PAGE("dialog-votewizard")
{
    // The fourth value is the question's kind from VoteThemeType, 0, 1 and 2 in the order of the
    // shot names. The options are one text joined by the separator, and the open question has
    // none.
    const BallotTheme themes[] = {
        {"Where shall we eat?", 1, "Pizza place|~~|Noodle bar|~~|Canteen", 0, 1},
        {"Which days suit you?", 2, "Monday|~~|Wednesday|~~|Friday", 1, 1},
        {"Anything else?", 3, "", 2, 0},
    };
    const char* const names[] = {"single-choice", "multiple-choice", "open-answer"};
    for (int index = 0; index < 3; ++index) {
        // A new sheet for each kind, so a shot never holds the page of an earlier one.
        CVoteShowSheet sheet;
        auto* page = new CPropPageVote();
        page->SetTheme(themes[index]);
        page->SetLastPage(index == 2);
        sheet.AddPage(page);
        context.Shot(QString::fromLatin1(names[index]), sheet);
    }
}
