// Plug-ins of the filter's own contract, loaded beside a copy of libDunmore.so.
#include "ComRegistry.h"
#include "PostFilterFixture.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString Bin(const char* name)
{
    return QDir(qEnvironmentVariable("TESSALY_BIN_DIR")).absoluteFilePath(QString::fromLatin1(name));
}

// Registers a copy of the library in a temporary folder and creates the filter by class id, so the
// folder searched for plug-ins is the one the test filled. TempDir is declared before the graph,
// so the graph is destroyed while the folder still exists.
class FramePluginTest : public testing::Test
{
protected:
    // Removes what an earlier test registered, which would point to that test's folder.
    void SetUp() override { QFile::remove(ComRegistry::DefaultPath()); }

    // A folder with a copy of libDunmore.so and the given plug-ins, registered.
    QString PrepareFolder(const TempDir& dir, const std::vector<std::pair<const char*, const char*>>& plugins)
    {
        const QString folder = QString::fromStdString(dir.Path().string());
        const QString dunmore = folder + QStringLiteral("/libDunmore.so");
        EXPECT_TRUE(QFile::copy(BuiltDunmorePath(), dunmore));
        // The second name is the one the copy gets, so a test plug-in can take the place of a
        // library the filter asks for.
        for (const auto& [from, to] : plugins)
            EXPECT_TRUE(QFile::copy(Bin(from), folder + QLatin1Char('/') + QString::fromLatin1(to)));
        EXPECT_EQ(RegisterServerAt(dunmore), S_OK);
        return folder;
    }
};

// The expected picture: planar input with its luma changed by `luma`.
Bytes WithLuma(Bytes frame, size_t lumaBytes, int (*luma)(int))
{
    // Luma comes first in both planar orders, so changing the leading bytes leaves the chroma
    // alone whichever of U and V follows.
    for (size_t i = 0; i < lumaBytes; ++i)
        frame[i] = static_cast<std::uint8_t>(luma(frame[i]));
    return frame;
}

TEST_F(FramePluginTest, NoPluginLibrariesGiveTwoLoadErrorLines)
{
    TempDir dir;
    PrepareFolder(dir, {});
    // The filter loads its plug-ins while it is being created, so the collector has to exist
    // before the graph; otherwise both lines would be missed.
    DebugLines debug;
    FilterGraph graph(CreateFilterByClsid());
    ASSERT_TRUE(graph.filter);
    ASSERT_EQ(debug.lines.size(), 2) << debug.lines.join(QLatin1Char('|')).toStdString();
    for (const QString& line : debug.lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("err=")) && line != QStringLiteral("err=0")) << line.toStdString();

    // Pictures pass unchanged apart from the format conversion.
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_BackProcessYUV, 32, 16)), S_OK);
    ASSERT_EQ(graph.ConnectOutputSubtype(MEDIASUBTYPE_BackProcessYUV), S_OK);
    const Bytes frame = NoisePicture(32 * 16 * 3 / 2, 11);
    ASSERT_EQ(graph.Deliver(frame), S_OK);
    EXPECT_EQ(graph.Last(), frame);
}

// Both libraries open but do not export the entry name, so PluginLoader::Load gets as far as dlsym
// and logs its second kind of line. No record is appended, and the picture must come through
// unchanged.
TEST_F(FramePluginTest, TheNoisePluginsLackTheFiltersEntry)
{
    TempDir dir;
    PrepareFolder(dir, {{"libNubril.so", "libNubril.so"}, {"libSorvent.so", "libSorvent.so"}});
    DebugLines debug;
    FilterGraph graph(CreateFilterByClsid());
    ASSERT_EQ(debug.lines.size(), 2) << debug.lines.join(QLatin1Char('|')).toStdString();
    for (const QString& line : debug.lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("err44444="))) << line.toStdString();
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YV12, 32, 16)), S_OK);
    ASSERT_EQ(graph.ConnectOutputSubtype(MEDIASUBTYPE_YV12), S_OK);
    const Bytes frame = NoisePicture(32 * 16 * 3 / 2, 14);
    ASSERT_EQ(graph.Deliver(frame), S_OK);
    EXPECT_EQ(graph.Last(), frame);
}

TEST_F(FramePluginTest, PluginsLoadOnlyFromTheFiltersOwnFolder)
{
    // A plug-in in the working folder or on the search path is not the filter's.
    TempDir dir;
    PrepareFolder(dir, {});
    TempDir elsewhere;
    const QString path = QString::fromStdString(elsewhere.Path().string());
    // The decoy is a working plug-in under a name the filter asks for. Were it picked up from the
    // working folder, one error line would remain instead of two.
    ASSERT_TRUE(QFile::copy(Bin("libtest_frameplugin.so"), path + QStringLiteral("/libNubril.so")));
    const QString savedDir = QDir::currentPath();
    QDir::setCurrent(path);
    DebugLines debug;
    FilterGraph graph(CreateFilterByClsid());
    // The working folder is put back before the first check on the lines, because a failing ASSERT
    // leaves the function and later tests would start in a deleted folder.
    QDir::setCurrent(savedDir);
    ASSERT_EQ(debug.lines.size(), 2);
    EXPECT_TRUE(debug.lines[0].startsWith(QStringLiteral("err=")));
}

// Compares each input and output pairing with a picture computed without the filter: input brought
// to planar form, luma inverted, then converted by libswscale.
TEST_F(FramePluginTest, PluginReworksThePictureInEveryPlaneOrder)
{
    TempDir dir;
    PrepareFolder(dir, {{"libtest_frameplugin.so", "libNubril.so"}});
    // The width is a multiple of 16 because libswscale rounds the chroma mean of YUY2 input the
    // same way only in 16-pixel steps.
    constexpr int w = 32, h = 16;
    struct Case
    {
        const GUID* in;
        const GUID* out;
    } const cases[] = {
        {&MEDIASUBTYPE_BackProcessYUV, &MEDIASUBTYPE_BackProcessYUV},
        {&MEDIASUBTYPE_YV12, &MEDIASUBTYPE_YV12},
        {&MEDIASUBTYPE_YV12, &MEDIASUBTYPE_BackProcessYUV},
        {&MEDIASUBTYPE_BackProcessYUV, &MEDIASUBTYPE_YUY2},
        {&MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_YUY2},
        {&MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_YV12},
    };
    for (const Case& c : cases) {
        DebugLines debug;
        FilterGraph graph(CreateFilterByClsid());
        EXPECT_EQ(debug.lines.size(), 1); // libSorvent.so is missing
        ASSERT_EQ(graph.ConnectInput(VideoType(*c.in, w, h)), S_OK);
        ASSERT_EQ(graph.ConnectOutputSubtype(*c.out), S_OK);
        // Comparing addresses is enough, as the table holds pointers to these same GUID objects.
        const bool yuy2In = c.in == &MEDIASUBTYPE_YUY2;
        const Bytes frame = NoisePicture(yuy2In ? w * h * 2 : w * h * 3 / 2, 12);
        ASSERT_EQ(graph.Deliver(frame), S_OK);
        // The same input without plug-ins, in planar form, with the luma inverted.
        const Layout inLayout = c.in == &MEDIASUBTYPE_YV12 ? Layout::YV12 : Layout::I420;
        const Bytes planar = yuy2In ? SwsConvert(frame, Layout::Yuy2, Layout::I420, w, h) : frame;
        // For 32 × 16 this inverts the first 512 of 768 bytes, and the 256 chroma bytes stay as
        // they were.
        const Bytes inverted = WithLuma(planar, w * h, [](int y) { return 255 - y; });
        const Layout outLayout = c.out == &MEDIASUBTYPE_YUY2 ? Layout::Yuy2
                                 : c.out == &MEDIASUBTYPE_YV12 ? Layout::YV12
                                                               : Layout::I420;
        EXPECT_EQ(graph.Last(), SwsConvert(inverted, inLayout, outLayout, w, h))
            << GuidToString(*c.in) << " to " << GuidToString(*c.out);
    }
}

// Two operations that do not commute make the order visible: a luma of 100 must come out as 255 -
// 100 + 1 = 156, while adding before inverting would give 154.
TEST_F(FramePluginTest, PluginsRunInLoadOrder)
{
    TempDir dir;
    // Two copies of one file count as two libraries for dlopen, each with its own static data;
    // loading one path twice would return the same library again.
    PrepareFolder(dir, {{"libtest_frameplugin.so", "libNubril.so"}, {"libtest_frameplugin.so", "libSorvent.so"}});
    DebugLines debug;
    FilterGraph graph(CreateFilterByClsid());
    EXPECT_TRUE(debug.lines.isEmpty()) << debug.lines.join(QLatin1Char('|')).toStdString();
    constexpr int w = 16, h = 8;
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_BackProcessYUV, w, h)), S_OK);
    ASSERT_EQ(graph.ConnectOutputSubtype(MEDIASUBTYPE_BackProcessYUV), S_OK);
    const Bytes frame = NoisePicture(w * h * 3 / 2, 13);
    ASSERT_EQ(graph.Deliver(frame), S_OK);
    // Nubril's copy inverts, then Sorvent's adds one to what it wrote.
    EXPECT_EQ(graph.Last(), WithLuma(frame, w * h, [](int y) { return (255 - y + 1) & 255; }));
}

} // namespace
