// The shared-files rules as tables: size texts, percentages, the upload
// limit, the records peers send and the paths and names they may name.
#include "FileTransferRules.h"
#include "SharedFileRow.h"

#include <gtest/gtest.h>

namespace {

TEST(FileTransferRulesTest, SizeTextsCountInWholeUnits)
{
    // The pairs sit on both sides of each threshold: 1024 and 1048576 still use the smaller unit,
    // one byte more moves to the next. The last case is 20 GiB, which would be lost in 32 bits.
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"},           {1024, "1024"},          {1025, "1 K"},        {1048576, "1024 K"},
        {1048577, "1 M"},   {52428800, "50 M"},      {uint64_t{5} << 32, "20480 M"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(FileTransferRules::SizeText(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(FileTransferRulesTest, PercentIsWholeAndAtMostAHundred)
{
    EXPECT_EQ(FileTransferRules::Percent(0, 0), 0);
    // 33.33 is cut to 33, not rounded.
    EXPECT_EQ(FileTransferRules::Percent(1, 3), 33);
    // More done than the total would be 140 percent; the cap makes it 100.
    EXPECT_EQ(FileTransferRules::Percent(7, 5), 100);
    EXPECT_EQ(FileTransferRules::Percent(UINT64_MAX, UINT64_MAX), 100) << "no overflow in done x 100";
}

TEST(FileTransferRulesTest, UploadsUpTo50MiB)
{
    EXPECT_FALSE(FileTransferRules::IsUploadableSize(0));
    EXPECT_TRUE(FileTransferRules::IsUploadableSize(1));
    EXPECT_TRUE(FileTransferRules::IsUploadableSize(52428800));
    EXPECT_FALSE(FileTransferRules::IsUploadableSize(52428801));
    // The low 32 bits of 2^33 are zero, so a size cut to 32 bits would count as empty, not as too
    // large.
    EXPECT_FALSE(FileTransferRules::IsUploadableSize(uint64_t{1} << 33)) << "sizes are 64-bit";
}

TEST(FileTransferRulesTest, OnlyOnePlainFileOfTheOwnMeetingIsFetched)
{
    // The refused paths fail at different steps. Another meeting's folder, a full address and the
    // empty string miss the prefix; a bare folder leaves no name; ".." is refused wherever it
    // stands in the name. A further slash, a blank and "%" are outside the allowed characters, so
    // an encoded slash fails without being decoded.
    const std::pair<const char*, bool> cases[] = {
        {"/uploads/1001/report-2.pdf", true},
        {"/uploads/1001/a_b.C", true},
        {"/uploads/1002/report.pdf", false},
        {"/uploads/1001/../1002/x.pdf", false},
        {"/uploads/1001/..", false},
        {"/uploads/1001/", false},
        {"/uploads/1001/sub/x.pdf", false},
        {"/uploads/1001/x y.pdf", false},
        {"/uploads/1001/x%2F.pdf", false},
        {"http://evil.example/uploads/1001/x.pdf", false},
        {"/amfphp/json.php/Service.Method", false},
        {"", false},
    };
    for (const auto& [url, safe] : cases)
        EXPECT_EQ(FileTransferRules::IsSafeDownloadUrl(url, "1001"), safe) << url;
    // Here the prefix would match and "x" is a plain name, so the check of the meeting id alone
    // refuses it.
    EXPECT_FALSE(FileTransferRules::IsSafeDownloadUrl("/uploads/../x", "..")) << "a meeting id is no path";
}

TEST(FileTransferRulesTest, SaveNameLosesFoldersAndControlCharacters)
{
    // Control characters are dropped, not replaced by blanks, so "a\nb\tc" closes up to "abc". A
    // name ending in a slash has an empty last part and falls back to "download", as ".." does.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"report.pdf", u"report.pdf"},
        {u"../../.bashrc", u".bashrc"},
        {u"C:\\Windows\\evil.exe", u"evil.exe"},
        {u"a\nb\tc\u0007.txt", u"abc.txt"},
        {u"..", u"download"},
        {u"dir/", u"download"},
        {u"会议纪要.docx", u"会议纪要.docx"},
    };
    for (const auto& [name, saved] : cases)
        EXPECT_EQ(FileTransferRules::SaveName(QString::fromUtf16(name)), QString::fromUtf16(saved));
    // 400 characters are cut to 259.
    EXPECT_EQ(FileTransferRules::SaveName(QString(400, u'x')).size(), FileTransferRules::kMaxSaveNameLength);
}

// Takes id and size as text so that the tests can pass forms such as "42abc" and "12K".
AMFVariant Record(const char* id, const char* size)
{
    AMFVariant record = AMFVariant::MakeObject();
    record["m_FileID"] = id;
    record["m_FileName"] = "纪要.pdf";
    record["m_FileSize"] = size;
    record["m_FileType"] = "pdf";
    record["m_FileUrl"] = "/uploads/1001/x.pdf";
    record["m_Sender"] = "Ann";
    return record;
}

TEST(SharedFileRowTest, AnnouncedSizesCountKilobytesOnlyWithACapitalK)
{
    // In "1K2" the digits end at 1, yet the K still multiplies by 1024. In the last case the
    // number already stops at the 64-bit maximum, and the multiplication must then hold it there
    // instead of wrapping.
    const std::pair<const char*, uint64_t> cases[] = {
        {"12K", 12288},
        {"12k", 12},
        {"12", 12},
        {"1K2", 1024},
        {"6000000000", 6000000000}, // above 32 bits
        {"abc", 0},
        {"99999999999999999999999K", UINT64_MAX},
    };
    for (const auto& [size, announced] : cases)
        EXPECT_EQ(SharedFileRow::FromAnnouncement(Record("7", size)).fileSize, announced) << size;
}

TEST(SharedFileRowTest, RecordReadsBackAsItWasAnnounced)
{
    const SharedFileRow row = SharedFileRow::FromAnnouncement(Record("42abc", "3K"));
    EXPECT_EQ(row.fileId, 42);
    EXPECT_EQ(row.fileName, QStringLiteral("纪要.pdf"));
    EXPECT_TRUE(row.idle);
    // "3K" became 3072 bytes on the first read. The record carries 3072 as a number, so the second
    // read finds no K and leaves it unchanged.
    const SharedFileRow back = SharedFileRow::FromAnnouncement(row.ToRecord());
    EXPECT_EQ(back.fileId, 42);
    EXPECT_EQ(back.fileSize, 3072u);
    EXPECT_EQ(back.sender, QStringLiteral("Ann"));
    EXPECT_EQ(back.fileUrl, "/uploads/1001/x.pdf");
}

} // namespace
