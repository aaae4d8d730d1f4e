/*
 * Checks that a partial update keeps the saved settings it does not mention, both in memory
 * through Merge and on disk through SaveMerged and a fresh folder. Record assembles the saved
 * values and updates from up to two configs, and the tests then look at single members of the
 * result.
 */
#include "AVSetting.h"
#include "DeviceConfig.h"
#include "MeetingConstants.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {

AMFVariant Record(const AMFVariant& config1, const AMFVariant& config2)
{
    AMFVariant record = AMFVariant::MakeObject();
    // Null leaves the key out altogether, so Merge does not visit that config and the saved one
    // stays.
    if (config1.Type() != VT_Null)
        record["Config1"] = config1;
    if (config2.Type() != VT_Null)
        record["Config2"] = config2;
    return record;
}

TEST(AVSetting, SaveKeepsWhatThisRunDidNotTouch)
{
    ProfileStore store(FreshTestFolder());
    DeviceConfig earlier;
    earlier.videoSizeValue = {{0, 3}, {1, 5}};
    ASSERT_EQ(AVSetting::SaveMerged(store, Record(earlier.ToVariant(), AVSetting::MakeTransportConfig(true))),
              ProfileStatus::Ok);

    // This run changed the frame rate and camera 0's size only, and never
    // showed the transport page.
    DeviceConfig now;
    now.videoFps = 25;
    // Camera 1 is absent here and must keep its 5. The other fields of now are written too, at
    // their defaults, and replace the saved ones.
    now.videoSizeValue = {{0, 4}};
    ASSERT_EQ(AVSetting::SaveMerged(store, Record(now.ToVariant(), AMFVariant())), ProfileStatus::Ok);

    const AMFVariant saved = AVSetting::Load(store);
    EXPECT_EQ(saved["Config2"]["bTcp"], true);
    EXPECT_EQ(saved["Config1"]["videoFps"], 25);
    EXPECT_EQ(saved["Config1"]["VideoSizeValue"]["0"], 4);
    EXPECT_EQ(saved["Config1"]["VideoSizeValue"]["1"], 5);
}

TEST(AVSetting, NullSizesInTheUpdateKeepTheSavedOnes)
{
    AMFVariant saved = Record(DeviceConfig().ToVariant(), AMFVariant());
    // Without sizes ToVariant leaves a null here, and indexing it makes an object with one camera.
    // The update below still carries the null, so the 6 must survive.
    saved["Config1"]["VideoSizeValue"]["2"] = 6;
    const AMFVariant merged = AVSetting::Merge(saved, Record(DeviceConfig().ToVariant(), AMFVariant()));
    EXPECT_EQ(merged["Config1"]["VideoSizeValue"]["2"], 6);
}

TEST(AVSetting, RemoteUpdateWithoutPictureFlagKeepsTheSavedFlag)
{
    AMFVariant saved = Record(DeviceConfig().ToVariant(), AVSetting::MakeTransportConfig(false));
    // A single member, unlike ToVariant's full set, so the flag checked below can only come from
    // the saved record.
    AMFVariant remote = AMFVariant::MakeObject();
    remote["cameraIndex"] = 1;
    const AMFVariant merged = AVSetting::Merge(saved, Record(remote, AMFVariant()));
    EXPECT_EQ(merged["Config1"]["cameraIndex"], 1);
    EXPECT_EQ(merged["Config1"]["m_bVideoPicture"], true);
    EXPECT_EQ(merged["Config2"]["bTcp"], false);
}

TEST(AVSetting, DamagedOrForeignFileIsReplacedByTheUpdate)
{
    ProfileStore store(FreshTestFolder());
    // The file itself decodes, but it holds a text and not an object, which LoadRecord reports as
    // Damaged.
    ASSERT_EQ(store.Save(g_strAvSettingFile, AMFVariant("not a record")), ProfileStatus::Ok);
    // Starts as Ok, so the check below proves that Load wrote the status.
    ProfileStatus status = ProfileStatus::Ok;
    EXPECT_EQ(AVSetting::Load(store, &status), AMFVariant());
    EXPECT_EQ(status, ProfileStatus::Damaged);
    ASSERT_EQ(AVSetting::SaveMerged(store, Record(AMFVariant(), AVSetting::MakeTransportConfig(true))),
              ProfileStatus::Ok);
    EXPECT_EQ(AVSetting::Load(store)["Config2"]["bTcp"], true);
}

} // namespace
