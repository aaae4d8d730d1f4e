/*
 * Checks the key list itself, without reading a language file: its size, the order and sizes of
 * the three loader shares, and the spelling of its keys. One test also looks at the texts, to see
 * that the table is empty before a load. Counts and positions are written as fixed numbers, so
 * adding or removing an entry in LanguageKeys.def means changing the counts and the landmarks
 * behind it.
 */
#include "LanguageTexts.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include <array>
#include <cstring>

namespace {

QString TrimmedKey(const LanguageKey& key)
{
    return QString::fromLatin1(key.key).trimmed();
}

// Runs in its own process under CTest, before any load of that process.
TEST(UiTextTable, StartsEmpty)
{
    for (const LanguageKey& key : kLanguageKeys)
        EXPECT_TRUE(key.entry->isEmpty()) << key.key;
    EXPECT_TRUE(g_strVoteGetFailed.isEmpty());
    EXPECT_TRUE(g_strVoteUpdateFailed.isEmpty());
}

TEST(UiTextTable, HoldsEveryKeyOnceInLoaderOrder)
{
    ASSERT_EQ(kLanguageKeyCount, 488u);
    // Indexed by loader number, so slot 0 stays unused. The two range asserts below end the test
    // before a bad number could index outside the array.
    std::array<int, 4> perLoader{};
    int previousLoader = 1;
    QSet<QString> names;
    QSet<const QString*> entries;
    for (const LanguageKey& key : kLanguageKeys) {
        ASSERT_GE(key.loader, 1);
        ASSERT_LE(key.loader, 3);
        // The shares are consecutive runs of the list: 1s, then 2s, then 3s.
        EXPECT_GE(key.loader, previousLoader) << key.key;
        previousLoader = key.loader;
        ++perLoader[key.loader];
        // Lookup ignores case and outer blanks, so names are compared in that folded form: "Apply"
        // beside "apply  " would count once and leave 487.
        names.insert(TrimmedKey(key).toLower());
        entries.insert(key.entry);
    }
    // 305 + 83 + 100 = 488, so the shares start at positions 0, 305 and 388, which the landmarks
    // below rely on.
    EXPECT_EQ(perLoader[1], 305);
    EXPECT_EQ(perLoader[2], 83);
    EXPECT_EQ(perLoader[3], 100);
    EXPECT_EQ(names.size(), 488) << "two keys differ only in case or blanks";
    EXPECT_EQ(entries.size(), 488u) << "two keys feed one entry";
}

struct KeyAtPosition {
    std::size_t index;
    const char* key;
    const QString* entry;
};

// Landmarks of the list: the ends of each share and keys passed with blanks.
const KeyAtPosition kLandmarks[] = {
    {0, "Caption_MeetingDlg_Caption", &g_Caption_MeetingDlg_Caption},
    {23, "VM_toolTip_MaxSize ", &g_VM_toolTip_MaxSize},
    {30, "VM_controlvideo_left", &g_VM_controlvideo_left},
    {77, "CF_applyChairmanFailed_PwdWrong   ", &g_CF_applyChairmanFailed_PwdWrong},
    {159, "BannerTitle  ", &g_BannerTitle},
    {304, "Rights_label_UploadDoc", &g_Rights_label_UploadDoc},
    {305, "DOCLISTDLG_Nickname", &g_DOCLISTDLG_Nickname},
    {387, "H323_UserList_Menu_SetVideo", &g_H323_UserList_Menu_SetVideo},
    {388, "fileTransfer_file_down  ", &g_fileTransfer_file_down},
    {487, "CatchScreen_Cursel ", &g_CatchScreen_Cursel},
};

TEST(UiTextTable, KeepsKeysWithTheirTrailingBlanks)
{
    for (const KeyAtPosition& landmark : kLandmarks) {
        const LanguageKey& key = kLanguageKeys.at(landmark.index);
        EXPECT_STREQ(key.key, landmark.key) << landmark.index;
        EXPECT_EQ(key.entry, landmark.entry) << landmark.key;
    }
}

TEST(UiTextTable, KeysAreBareNamesWithOptionalTrailingBlanks)
{
    for (const LanguageKey& key : kLanguageKeys) {
        const QString raw = QString::fromLatin1(key.key);
        EXPECT_FALSE(raw.startsWith(u' ')) << key.key;
        EXPECT_FALSE(raw.trimmed().contains(u' ')) << key.key;
        EXPECT_FALSE(raw.contains(u'=')) << key.key;
        // Latin-1 gives one character per byte, so the difference is the number of blanks: 3 for
        // the landmark at 77, the most allowed.
        EXPECT_LE(std::strlen(key.key) - static_cast<std::size_t>(raw.trimmed().size()), 3u) << key.key;
    }
}

} // namespace
