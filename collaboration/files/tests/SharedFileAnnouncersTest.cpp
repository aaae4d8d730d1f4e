// Who may take a shared file out of this participant's list.
#include "SharedFileAnnouncers.h"

#include <gtest/gtest.h>

namespace {

// Three distinct user ids; 0 is kept for "nobody" in the cases below.
constexpr uint32_t kChair = 5;
constexpr uint32_t kAnn = 6;
constexpr uint32_t kBob = 7;

// Takes the id as a variant, so the same file can be named by a number or by text.
AMFVariant File(const AMFVariant& id)
{
    AMFVariant file = AMFVariant::MakeObject();
    file["m_FileID"] = id;
    file["m_FileName"] = "plan.pdf";
    return file;
}

TEST(SharedFileAnnouncersTest, OnlyTheFirstAnnouncerOrTheChairmanWithdrawsAFile)
{
    SharedFileAnnouncers announcers;
    // The first announcement has the id as text and the second as a number. Both must be taken as
    // the same file, or Bob would count as the announcer of a file of his own.
    announcers.Announced(File("12"), kAnn);
    announcers.Announced(File(12), kBob); // a second announcement takes nothing over
    struct Case
    {
        const char* what;
        AMFVariant id;
        SharedFileAnnouncers::Withdrawal withdrawal;
        bool allowed;
    };
    // File 12 was announced, so there only the user ids decide, and matching names do not help
    // Bob. Files 30 and 31 were not, so the names decide. A sender of 0 is refused even where it
    // equals the chairman's 0 and the names match.
    const Case cases[] = {
        {"the announcer", AMFVariant(12), {kAnn, kChair, "Ann", ""}, true},
        {"the announcer, the id as text", AMFVariant("12"), {kAnn, 0, "Ann", ""}, true},
        {"the chairman", AMFVariant("12"), {kChair, kChair, "Chair", ""}, true},
        {"a later announcer", AMFVariant("12"), {kBob, kChair, "Bob", ""}, false},
        {"a third party bearing the listed name", AMFVariant("12"), {kBob, kChair, "Ann", "Ann"}, false},
        {"a listed file, by its sender's name", AMFVariant("30"), {kBob, kChair, "Bob", "Bob"}, true},
        {"a listed file, by another name", AMFVariant("30"), {kBob, kChair, "Bob", "Ann"}, false},
        {"a file nobody lists, by a name", AMFVariant("31"), {kBob, kChair, "", ""}, false},
        {"a sender the server did not name", AMFVariant("12"), {0, 0, "", ""}, false},
        {"no chairman, the sender 0 is no chairman", AMFVariant("30"), {0, 0, "Bob", "Bob"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(announcers.MayWithdraw(File(c.id), c.withdrawal), c.allowed) << c.what;
}

} // namespace
