/*
 * Feeds literal finish texts to the reply parser and checks the outcome and the fields of the
 * record built, then runs the separate rules for size, file type, control and progress text. Most
 * tests walk a table of cases and print the input on a mismatch. Nothing is uploaded and no window
 * is needed.
 */
#include "UploadReply.h"

#include <gtest/gtest.h>

namespace {

TEST(UploadReplyFailure, IsReadFromTheStatusPieceOnly)
{
    struct Case {
        const char* reply;
        bool failed;
    };
    // The bars alone leave no piece, which counts as a failure like an empty reply.
    // "falsework.docx" shows that the whole first piece is compared, not its start, and the last
    // case that a leading bar is dropped, so the path is still piece 0.
    static constexpr Case kCases[] = {
        {"", true},
        {"|||", true},
        {"false", true},
        {"false|deck.pptx|", true},
        {"falsework.docx|1|7|0|falsework.docx|", false},
        {"uploads/1001/doc7|3|7|0|false.pdf|", false},
        {"|uploads/1001/doc7|3|7|0|a.pdf|", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(UploadReply::IsFailure(c.reply), c.failed) << c.reply;
}

TEST(UploadReplyDocument, BuildsTheRecordFromFivePieces)
{
    AMFVariant record;
    // The closing bar adds no sixth piece. The fourth piece, "x", must be there for the count, but
    // no field takes it.
    ASSERT_EQ(UploadReply::Document("conv/abc|12|345|x|talk.mp4|", true, false, &record), UploadReply::Outcome::Built);
    // The types are checked beside the values because a record carries its type along: the id as a
    // signed number, the document type as an unsigned one.
    EXPECT_EQ(record["m_FileID"].Type(), VT_Int32);
    EXPECT_EQ(record["m_FileID"].AsInt(), 345);
    EXPECT_EQ(record["m_DocType"].Type(), VT_UInt32);
    EXPECT_EQ(record["m_DocType"].AsUInt(), 4u);
    EXPECT_EQ(record["m_FileType"].AsString(), "mp4");
    EXPECT_EQ(record["m_PageCount"].Type(), VT_String) << "the page count stays the server's text";
    EXPECT_EQ(record["m_PageCount"].AsString(), "12");
    EXPECT_EQ(record["m_NewFileName"].AsString(), "conv/abc");
    EXPECT_EQ(record["m_DocName"].AsString(), "talk.mp4");
    EXPECT_TRUE(record["m_FileSelect"].AsBool());
    EXPECT_EQ(record["m_curPageNum"].AsInt(), 1);
    EXPECT_FALSE(record.HasKey("m_Animation"));

    // The same variable is used again: the new object replaces the old one whole, so the changed
    // flags can't be left over from the first call.
    ASSERT_EQ(UploadReply::Document("conv/abc|12|345|x|talk.mp4|", false, true, &record), UploadReply::Outcome::Built);
    EXPECT_FALSE(record["m_FileSelect"].AsBool());
    EXPECT_EQ(record["m_Animation"].AsInt(), 1);
}

TEST(UploadReplyDocument, TypeFollowsTheExtensionAsWritten)
{
    struct Case {
        const char* name;
        unsigned docType;
        const char* fileType;
    };
    // "talk.MP4" counts as paged because the comparison keeps case, and "a.tar.mp4.pdf" because
    // only the last extension counts. A name without a dot still builds, with an empty type.
    static constexpr Case kCases[] = {
        {"talk.mp4", 4, "mp4"}, {"song.mp3", 4, "mp3"}, {"clip.flv", 4, "flv"},
        {"talk.MP4", 2, "MP4"}, {"paper.pdf", 2, "pdf"}, {"README", 2, ""}, {"a.tar.mp4.pdf", 2, "pdf"},
    };
    for (const Case& c : kCases) {
        AMFVariant record;
        ASSERT_EQ(UploadReply::Document(std::string("uploads/1/doc2|1|2|0|") + c.name + "|", false, false, &record),
            UploadReply::Outcome::Built) << c.name;
        EXPECT_EQ(record["m_DocType"].AsUInt(), c.docType) << c.name;
        EXPECT_EQ(record["m_FileType"].AsString(), c.fileType) << c.name;
    }
}

TEST(UploadReplyDocument, FailsOrIsMalformedWithoutBuilding)
{
    struct Case {
        const char* reply;
        UploadReply::Outcome outcome;
    };
    // The last case splits into seven pieces: bars in a file's name can't be told from the reply's
    // own, so it is refused rather than guessed at.
    static constexpr Case kCases[] = {
        {"false|deck.pptx|", UploadReply::Outcome::Failed},
        {"", UploadReply::Outcome::Failed},
        {"a|1|2|deck.pptx|", UploadReply::Outcome::Malformed},          // four pieces
        {"a|1|2|0|x|deck.pptx|", UploadReply::Outcome::Malformed},      // six
        {"a|1|2|0|deck|with|bars.pdf|", UploadReply::Outcome::Malformed},
    };
    for (const Case& c : kCases) {
        // Starts as a string, so that any write by a refused call would show in the check below.
        AMFVariant record = AMFVariant("untouched");
        EXPECT_EQ(UploadReply::Document(c.reply, true, false, &record), c.outcome) << c.reply;
        EXPECT_EQ(record.AsString(), "untouched") << c.reply;
    }
}

TEST(UploadReplySharedFile, NeedsThreePiecesAndKeepsTheTransfersSize)
{
    AMFVariant record;
    // 5 << 32 is 21474836480, whose low 32 bits are all zero: a size cut to 32 bits anywhere on
    // the way would read "0".
    ASSERT_EQ(UploadReply::SharedFile("uploads/1001/9f_report.bin|17|report.bin|", "Test", int64_t(5) << 32, &record),
        UploadReply::Outcome::Built);
    EXPECT_EQ(record["m_FileID"].AsString(), "17");
    EXPECT_EQ(record["m_FileName"].AsString(), "report.bin");
    EXPECT_EQ(record["m_FileType"].AsString(), "bin");
    EXPECT_EQ(record["m_FileUrl"].AsString(), "/uploads/1001/9f_report.bin");
    EXPECT_EQ(record["m_Sender"].AsString(), "Test");
    EXPECT_EQ(record["m_FileSize"].AsString(), "21474836480");
    ASSERT_EQ(UploadReply::SharedFile("uploads/1001/x|18|Makefile|", "Test", 1, &record), UploadReply::Outcome::Built);
    EXPECT_EQ(record["m_FileType"].AsString(), "");

    // Path and id without a name: two pieces would do for a picture but not for a shared file.
    EXPECT_EQ(UploadReply::SharedFile("uploads/1001/x|17|", "Test", 1, &record), UploadReply::Outcome::Malformed);
    // Also just two pieces, yet Failed and not Malformed, because the failure is looked for before
    // the pieces are counted.
    EXPECT_EQ(UploadReply::SharedFile("false|report.bin|", "Test", 1, &record), UploadReply::Outcome::Failed);
}

TEST(UploadReplyPicture, NeedsTwoPieces)
{
    AMFVariant record;
    // The third piece, the picture's name, is allowed and ignored.
    ASSERT_EQ(UploadReply::Picture("uploads/1001/ab_me.png|5|me.png|", &record), UploadReply::Outcome::Built);
    EXPECT_EQ(record["m_FileID"].AsString(), "5");
    EXPECT_EQ(record["m_FileUrl"].AsString(), "/uploads/1001/ab_me.png");
    EXPECT_TRUE(record["bShow"].AsBool());
    EXPECT_EQ(UploadReply::Picture("uploads/1001/ab_me.png|", &record), UploadReply::Outcome::Malformed);
    EXPECT_EQ(UploadReply::Picture("false|me.png|", &record), UploadReply::Outcome::Failed);
}

TEST(UploadReplyRules, SizesPresentationsControlAndProgress)
{
    struct Size {
        int64_t bytes;
        UploadReply::SizeCheck check;
    };
    // The limit itself, 50 x 1024 x 1024 = 52428800, still fits and one byte more does not. Cut to
    // 32 bits, the last size would be 100 and pass.
    static constexpr Size kSizes[] = {
        {-1, UploadReply::SizeCheck::Empty},                   // unreadable
        {0, UploadReply::SizeCheck::Empty},
        {1, UploadReply::SizeCheck::Fits},
        {52428800, UploadReply::SizeCheck::Fits},
        {52428801, UploadReply::SizeCheck::TooLarge},
        {(int64_t(1) << 32) + 100, UploadReply::SizeCheck::TooLarge}, // small as 32 bits
    };
    for (const Size& s : kSizes)
        EXPECT_EQ(UploadReply::CheckDocumentSize(s.bytes), s.check) << s.bytes;

    struct Path {
        const char* path;
        bool presentation;
    };
    // Case is ignored here, unlike for media files. The extension must match as a whole, so
    // ".pptxx" fails, and "ppt" without a dot is just a name.
    static constexpr Path kPaths[] = {
        {"/home/t/Deck.PPTX", true}, {"/home/t/deck.pptx.bak", false}, {"show.ppsm", true}, {"a.pps", true},
        {"/home/t.ppt/notes", false}, {"ppt", false}, {"x.pptxx", false},
    };
    for (const Path& p : kPaths)
        EXPECT_EQ(UploadReply::IsPowerPointFile(QString::fromUtf8(p.path)), p.presentation) << p.path;

    EXPECT_TRUE(UploadReply::ControlsDataArea(7, 7, false));
    // Holder 0 means that nobody has control; only then does the chairman's role decide.
    EXPECT_TRUE(UploadReply::ControlsDataArea(0, 7, true));
    EXPECT_FALSE(UploadReply::ControlsDataArea(0, 7, false));
    EXPECT_FALSE(UploadReply::ControlsDataArea(9, 7, true)) << "a chairman while another holds control preloads";

    EXPECT_EQ(UploadReply::OldNameField("a|b|c.txt"), "a_b_c.txt");

    EXPECT_EQ(UploadReply::ConvertProgressText((3 << 16) | 10, "act", "<Progress>", "<Page>"), "<Progress> 3/10 <Page>");
    // A value of 10 has 0 in its upper half, so the acting text stands alone and "0/10" is not
    // shown.
    EXPECT_EQ(UploadReply::ConvertProgressText(10, "act", "<Progress>", "<Page>"), "act");
}

} // namespace
