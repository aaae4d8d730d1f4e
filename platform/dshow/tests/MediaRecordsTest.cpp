/*
 * Checks the data records on their own, without a filter graph: when a media type exposes its
 * video header, how a sample reports times and flags, and what the filter mapper writes and
 * removes. The mapper test works on the registry file at the default path, which it deletes first.
 */
#include "CMediaSample.h"
#include "CMediaType.h"
#include "FilterMapper.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// VideoInfo has two conditions, the format type and the block size, and each is broken in turn
// while the other holds.
TEST(MediaRecordsTest, VideoInfoNeedsTheFormatTypeAndAWholeHeader)
{
    CMediaType type(MEDIATYPE_Video);
    EXPECT_EQ(type.VideoInfo(), nullptr);
    type.SetFormatType(&FORMAT_VideoInfo);
    // 87 bytes, one short of the 88-byte header, must still give null.
    ASSERT_NE(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER) - 1), nullptr);
    EXPECT_EQ(type.VideoInfo(), nullptr);
    ASSERT_NE(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)), nullptr);
    ASSERT_NE(type.VideoInfo(), nullptr);
    // A newly allocated block is expected to be zeroed.
    EXPECT_EQ(type.VideoInfo()->bmiHeader.biWidth, 0);
    // The block is still large enough here, so only the changed format type can make the result
    // null.
    type.SetFormatType(&FORMAT_VideoInfo2);
    EXPECT_EQ(type.VideoInfo(), nullptr);
}

// Walks the three time states in turn: unset, start only, then start and stop.
TEST(MediaRecordsTest, SampleTimesAndFlags)
{
    std::uint8_t bytes[16];
    CMediaSample sample(nullptr, bytes, sizeof bytes);
    REFERENCE_TIME start = 0, stop = 0;
    EXPECT_EQ(sample.GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
    const REFERENCE_TIME t0 = 100;
    sample.SetTime(&t0, nullptr);
    EXPECT_EQ(sample.GetTime(&start, &stop), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(start, 100);
    const REFERENCE_TIME t1 = 200;
    sample.SetTime(&t0, &t1);
    EXPECT_EQ(sample.GetTime(&start, &stop), S_OK);
    EXPECT_EQ(stop, 200);
    std::int64_t m0 = 0, m1 = 0;
    EXPECT_EQ(sample.GetMediaTime(&m0, &m1), VFW_E_MEDIA_TIME_NOT_SET);
    // The buffer holds 16 bytes, so 17 is the first length that must be refused.
    EXPECT_EQ(sample.SetActualDataLength(17), E_INVALIDARG);
    EXPECT_EQ(sample.IsSyncPoint(), S_FALSE);
    sample.SetSyncPoint(true);
    EXPECT_EQ(sample.IsSyncPoint(), S_OK);
    CMediaType type;
    EXPECT_EQ(sample.GetMediaType(&type), S_FALSE);
}

TEST(MediaRecordsTest, FilterMapperKeepsNameMeritPinsAndTypes)
{
    // Entries left by an earlier run could otherwise satisfy the lookups below.
    QFile::remove(ComRegistry::DefaultPath());
    // The records point at one another, and constexpr needs those addresses to have static
    // storage.
    static constexpr CLSID kClsid{0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 5, 5, 5, 5}};
    static constexpr AMOVIESETUP_MEDIATYPE kTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_NULL}};
    static constexpr AMOVIESETUP_PIN kPins[] = {
        {"In", false, false, false, false, &GUID_NULL, nullptr, 1, kTypes},
        {"Out", false, true, false, false, &GUID_NULL, nullptr, 1, kTypes},
    };
    static constexpr AMOVIESETUP_FILTER kFilter = {&kClsid, "Test Filter", MERIT_DO_NOT_USE, 2, kPins};
    ASSERT_EQ(FilterMapper::RegisterFilter(kFilter), S_OK);
    // Kept in a variable because the pointers found below point into this tree.
    const RegistryKey root = ComRegistry().Read();
    const RegistryKey* instance = root.Find(FilterMapper::InstanceKey(kClsid));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->Value(QStringLiteral("FriendlyName")).toString(), QStringLiteral("Test Filter"));
    EXPECT_EQ(instance->Value(QStringLiteral("Merit")).toInteger(), 0x200000);
    const RegistryKey* out = instance->Find(QStringLiteral("Pins/Out"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Value(QStringLiteral("Output")).toInt(), 1);
    // The first type sits under index 0, and its id is stored as braced text.
    EXPECT_EQ(out->Find(QStringLiteral("Types/0"))->Value(QStringLiteral("MajorType")).toString(),
              QStringLiteral("{73646976-0000-0010-8000-00AA00389B71}"));
    ASSERT_EQ(FilterMapper::UnregisterFilter(kClsid), S_OK);
    // Read afresh to see the removal; the pointer is only compared with null, so the temporary
    // tree need not outlive the line.
    EXPECT_EQ(ComRegistry().Read().Find(FilterMapper::InstanceKey(kClsid)), nullptr);
}

} // namespace
