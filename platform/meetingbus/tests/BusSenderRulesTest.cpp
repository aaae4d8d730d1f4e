/*
 * Checks the bus sender rules in two ways: by judging a list of situations through the public
 * publish and delete functions, and by inspecting the rule table itself. The situations are plain
 * data, copied field by field into a BusSenderContext, so a new rule is covered by adding rows
 * rather than code. The table checks guard what the lookup relies on, such as one row for each
 * name.
 */
#include "BusSenderRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The ids are distinct and not 0, since 0 means no chairman or no named participant. They also
// appear as digits in the request ids below: "RequestSpeak6" belongs to kAnn and "RequestSpeak7"
// to kBob.
constexpr uint32_t kChair = 5;
constexpr uint32_t kAnn = 6;
constexpr uint32_t kBob = 7;

// One situation and its expected verdict. Rows are filled by position, so a field inserted in the
// middle shifts the values of every row after it, and neighbouring bools would still compile.
struct Case
{
    const char* what;
    const char* name;
    // True asks the publish rule, false the delete rule; the same name can give different answers,
    // as StartAppShare does for the chairman.
    bool publish;
    uint32_t sender;
    uint32_t chairman;
    // Becomes associatedUserID, the participant the item is about; 0 when it names nobody.
    uint32_t subject;
    std::string id;
    bool force;
    bool only;
    bool claimGranted;
    bool allowed;
    // The last two fields have defaults so that rows which don't need them can end at the verdict.
    // A row that needs only holdsControl must still write holdsRight before it.
    bool holdsRight = false;
    bool holdsControl = false;
};

TEST(BusSenderRulesTest, WhoMayPublishAndDelete)
{
    // Many rows differ from a neighbour in a single fact, so a failure points at one condition.
    // The forged grant, for instance, has the right owner and the right id, but force sends it to
    // IsForcedGrantAllowed(6, 5, 6), which is false because neither 6 is the chairman. With kBob
    // in the chair the call becomes (6, 7, 7) and passes, since the grant is for the chairman.
    const Case cases[] = {
        {"chairman locks the room", "LockRoom", true, kChair, kChair, 0, "LockRoom", false, false, false, true},
        {"attendee locks the room", "LockRoom", true, kAnn, kChair, 0, "LockRoom", false, false, false, false},
        {"attendee locks a room without chair", "LockRoom", true, kAnn, 0, 0, "LockRoom", false, true, false, false},
        {"attendee opens the room", "LockRoom", false, kAnn, kChair, 0, "LockRoom", false, false, false, false},
        {"chairman opens the room", "LockRoom", false, kChair, kChair, 0, "LockRoom", false, false, false, true},
        {"attendee sets a right", "AllowRecord", true, kAnn, kChair, 0, "AllowRecord", false, false, false, false},
        {"attendee sets a right without chair", "AllowRecord", true, kAnn, 0, 0, "AllowRecord", false, true, false, false},
        {"chairman sets a right", "AllowRecord", true, kChair, kChair, 0, "AllowRecord", false, false, false, true},
        {"auto-chair batch of the only one", "ChairmanMode", true, kAnn, 0, 0, "ChairmanMode", false, true, false, true},
        {"auto-chair layout of the only one", "LayoutMode", true, kAnn, 0, 0, "LayoutMode", false, true, false, true},
        {"mode from one of two without chair", "ChairmanMode", true, kAnn, 0, 0, "ChairmanMode", false, false, false, false},
        {"mode from the only one under a chair", "ChairmanMode", true, kAnn, kChair, 0, "ChairmanMode", false, true, false, false},
        {"attendee ends chairman control", "ChairmanMode", false, kAnn, 0, 0, "ChairmanMode", false, true, false, false},
        {"chairman hands over", "ChairmanChange", true, kChair, kChair, kAnn, "ChairmanChange", false, false, false, true},
        {"self-claim with a grant", "ChairmanChange", true, kAnn, kChair, kAnn, "ChairmanChange", false, false, true, true},
        {"self-claim without a grant", "ChairmanChange", true, kAnn, 0, kAnn, "ChairmanChange", false, true, false, false},
        {"giving the chair to a third", "ChairmanChange", true, kAnn, kChair, kBob, "ChairmanChange", false, false, true, false},
        {"chair for nobody", "ChairmanChange", true, kChair, kChair, 0, "ChairmanChange", false, false, true, false},
        {"the chair is never deleted", "ChairmanChange", false, kChair, kChair, kChair, "ChairmanChange", false, false, true, false},
        {"own floor request", "RequestSpeak", true, kAnn, kChair, kAnn, "RequestSpeak6", false, false, false, true},
        {"request under another's id", "RequestSpeak", true, kAnn, kChair, kAnn, "RequestSpeak7", false, false, false, false},
        {"request under the bare name", "RequestSpeak", true, kAnn, kChair, kAnn, "RequestSpeak", false, false, false, false},
        {"request for somebody else", "RequestSpeak", true, kAnn, kChair, kBob, "RequestSpeak7", false, false, false, false},
        {"chairman's forced grant", "RequestSpeak", true, kChair, kChair, kBob, "RequestSpeak7", true, false, false, true},
        {"forged forced grant", "RequestSpeak", true, kAnn, kChair, kAnn, "RequestSpeak6", true, false, false, false},
        {"forced grant without chair", "RequestControl", true, kAnn, 0, kAnn, "RequestControl6", true, true, false, false},
        {"forced grant for the new chairman", "RequestControl", true, kAnn, kBob, kBob, "RequestControl7", true, false, false, true},
        {"unforced request by the chairman for another", "RequestOperate", true, kChair, kChair, kBob, "RequestOperate7", false, false, false, false},
        {"own request withdrawn", "RequestControl", false, kAnn, kChair, kAnn, "RequestControl6", false, false, false, true},
        {"chairman drops a speaker", "RequestSpeak", false, kChair, kChair, kBob, "RequestSpeak7", false, false, false, true},
        {"attendee drops a speaker", "RequestSpeak", false, kAnn, kChair, kBob, "RequestSpeak7", false, false, false, false},
        {"own picture", "ShowPicture", true, kAnn, kChair, kAnn, "ShowPicture", false, false, false, true},
        {"another's picture", "ShowPicture", true, kAnn, kChair, kBob, "ShowPicture", false, false, false, false},
        {"own share announced", "StartAppShare", true, kAnn, kChair, kAnn, "StartAppShare", false, false, false, true},
        {"share announced for another", "StartAppShare", true, kAnn, kChair, kBob, "StartAppShare", false, false, false, false},
        {"share announced for nobody", "StartAppShare", true, kAnn, kChair, 0, "StartAppShare", false, false, false, false},
        {"chairman announces another's share", "StartAppShare", true, kChair, kChair, kBob, "StartAppShare", false, false, false, false},
        {"own share withdrawn", "StartAppShare", false, kAnn, kChair, kAnn, "StartAppShare", false, false, false, true},
        {"chairman ends another's share", "StartAppShare", false, kChair, kChair, kBob, "StartAppShare", false, false, false, true},
        {"attendee ends another's share", "StartAppShare", false, kAnn, kChair, kBob, "StartAppShare", false, false, false, false},
        {"recording state without chair", "StartRecording", true, kAnn, 0, 0, "StartRecording", false, false, false, true},
        {"recording state under a chair", "StartRecording", true, kAnn, kChair, 0, "StartRecording", false, false, false, false},
        {"page turn", "ShowPage", true, kAnn, kChair, 0, "ShowPage", false, false, false, true},
        {"an item no table names", "SomethingNew", true, kAnn, kChair, 0, "SomethingNew", false, false, false, true},
        {"chairman assigns an answerer", "AssignUser", true, kChair, kChair, 0, "AssignUser", false, false, false, true},
        {"attendee assigns an answerer", "AssignUser", true, kAnn, kChair, 0, "AssignUser", false, false, false, false},
        {"question operator assigns", "AssignUser", true, kAnn, kChair, 0, "AssignUser", false, false, false, true, true},
        {"control holder shares a web page", "ShareIE", true, kAnn, kChair, 0, "ShareIE", false, false, false, true, false, true},
        {"chairman shares a web page", "ShareIE", true, kChair, kChair, 0, "ShareIE", false, false, false, true},
        {"attendee shares a web page", "ShareIE", true, kAnn, kChair, 0, "ShareIE", false, false, false, false},
        {"web page without chair or control", "ShareIE", true, kAnn, 0, 0, "ShareIE", false, true, false, false, true},
        {"a right is not the control", "ShareIE", true, kAnn, kChair, 0, "ShareIE", false, false, false, false, true},
        {"former holder closes its page", "ShareIE", false, kAnn, kChair, 0, "ShareIE", false, false, false, true},
    };
    for (const Case& c : cases) {
        // A fresh context for each row keeps one row's flags from reaching the next.
        BusSenderContext context;
        context.senderID = c.sender;
        context.chairmanID = c.chairman;
        context.associatedUserID = c.subject;
        // The context holds only a view of this string. That works because the cases array
        // outlives the context.
        context.id = c.id;
        context.force = c.force;
        context.onlyParticipant = c.only;
        context.selfClaimAllowed = c.claimGranted;
        // The verdicts on rights and control are given here as plain facts. The test therefore
        // shows how the rules use them, not how a server or client arrives at them.
        context.senderHoldsRight = c.holdsRight;
        context.senderHoldsControl = c.holdsControl;
        const bool allowed = c.publish ? MayPublishBusItem(c.name, context) : MayDeleteBusItem(c.name, context);
        // The description is printed on failure, and the loop carries on, so one run lists every
        // wrong verdict.
        EXPECT_EQ(allowed, c.allowed) << c.what;
    }
}

TEST(BusSenderRulesTest, TableNamesEachItemOnceAndTheThirteenRightsAreChairOnly)
{
    std::set<std::string_view> names;
    // insert reports false for a name already in the set. A duplicate matters because
    // FindBusRuleRow stops at the first match, so a second row with other rules would never take
    // effect.
    for (const BusRuleRow& row : kBusRuleRows)
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
    int rights = 0;
    for (const BusRuleRow& row : kBusRuleRows) {
        // Rights are recognised by their prefix alone. A new item whose name starts with "Allow"
        // is therefore held to ChairmanOnly for both actions and also raises the count.
        if (row.name.starts_with("Allow")) {
            ++rights;
            EXPECT_EQ(row.publish, BusRule::ChairmanOnly) << row.name;
            EXPECT_EQ(row.remove, BusRule::ChairmanOnly) << row.name;
        }
    }
    // The count catches a right that was dropped from the table, which would otherwise fall back
    // to Anyone without failing the checks in the loop. Adding a right on purpose means changing
    // this number.
    EXPECT_EQ(rights, 13);
    // The owner's id follows the name in decimal with no separator, the form the request rule
    // compares against.
    EXPECT_EQ(RequestItemId("RequestControl", 42), "RequestControl42");
}

} // namespace
