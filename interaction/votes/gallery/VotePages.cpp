// Gallery pages of the vote editor: a new vote with the sample text, and a
// stored vote loaded for a change.
#include "AMFVariant.h"
#include "CCreateVoteDlg.h"
#include "GalleryRegistry.h"
#include "VoteInfo.h"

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
    change.SetVote(stored.ToVariant("1001"));
    change.Create(nullptr, false);
    context.Shot(QStringLiteral("change"), change);
}
