// The filter created by class id from the built libDunmore.so and driven
// through its pins by the test source and sink.
#include "BackProcessGuids.h"
#include "CBackProcessFilter.h"
#include "ComRegistry.h"
#include "FilterMapper.h"
#include "IBackProcessFilter.h"
#include "PostFilterFixture.h"
#include "CMemAllocator.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// xvidcore's fixed-point YUV to RGB lands up to 3 levels from libswscale's
// exact rounding on in-gamut colours.
constexpr int kRgbTolerance = 3;

// A temporary's address for the length of the full expression.
const CMediaType* Address(const CMediaType& type)
{
    return &type;
}

// Gives each test a fresh registration: the registry file is deleted and the built library
// registers itself again, so entries left by an earlier run cannot make a check pass. A failed
// registration ends SetUp with a fatal assertion, and GoogleTest then skips the test body.
class PostFilterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(ComRegistry::DefaultPath());
        ASSERT_EQ(RegisterServerAt(BuiltDunmorePath()), S_OK);
    }
};

TEST_F(PostFilterTest, RegistrationWritesTheServerAndTheFilterMapperEntry)
{
    const RegistryKey root = ComRegistry().Read();
    const RegistryKey* server = root.Find(QStringLiteral("CLSID/{3D823CC6-94B3-4DE6-B192-79E76826D28A}"));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->Value(QString()).toString(), QStringLiteral("Orvane Back Process Filter"));
    EXPECT_EQ(server->Find(QStringLiteral("InprocServer32"))->Value(QString()).toString(),
              QFileInfo(BuiltDunmorePath()).canonicalFilePath());
    EXPECT_EQ(server->Find(QStringLiteral("InprocServer32"))->Value(QStringLiteral("ThreadingModel")).toString(),
              QStringLiteral("Both"));
    const RegistryKey* filter = root.Find(FilterMapper::InstanceKey(CLSID_BackProcessFilter));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->Value(QStringLiteral("FriendlyName")).toString(), QStringLiteral("Orvane Back Process Filter"));
    EXPECT_EQ(filter->Value(QStringLiteral("Merit")).toInteger(), 0x200000);
    for (const char* pin : {"Pins/In", "Pins/Out"}) {
        const RegistryKey* key = filter->Find(QString::fromLatin1(pin));
        ASSERT_NE(key, nullptr) << pin;
        EXPECT_EQ(key->Value(QStringLiteral("Rendered")).toInt(), 0);
        EXPECT_EQ(key->Find(QStringLiteral("Types/0"))->Value(QStringLiteral("MinorType")).toString(),
                  QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    }
    EXPECT_EQ(filter->Find(QStringLiteral("Pins/Out"))->Value(QStringLiteral("Output")).toInt(), 1);
}

TEST_F(PostFilterTest, CreatedByClsidAnswersItsInterfaces)
{
    ComPtr<IBaseFilter> filter = CreateFilterByClsid();
    ASSERT_TRUE(filter);
    for (const IID& iid : {IID_IBackProcessFilter, IID_IBaseFilter, IID_IMediaFilter, IID_IPersist, IID_IAMovieSetup,
                           IID_IUnknown}) {
        ComPtr<IUnknown> itf;
        EXPECT_EQ(filter.As(iid, itf), S_OK) << GuidToString(iid);
    }
    ComPtr<IUnknown> none;
    // IID_IPin is a real interface, but it belongs to the pins and not to the filter, so the query
    // must fail rather than hand out an unrelated object.
    EXPECT_EQ(filter.As(IID_IPin, none), E_NOINTERFACE);
    EXPECT_EQ(filter->QueryInterface(IID_IBackProcessFilter, nullptr), E_POINTER);
    std::string name;
    filter->QueryFilterInfo(&name);
    EXPECT_EQ(name, "Orvane Back Process Filter");
}

TEST_F(PostFilterTest, InputTypesAcceptedAndRefused)
{
    struct Case
    {
        const char* what;
        CMediaType type;
        bool accepted;
    };
    // Starts as a YV12 type that would be accepted and changes just the major type, so a refusal
    // can have no other cause.
    CMediaType audio = VideoType(MEDIASUBTYPE_YV12, 320, 240);
    audio.majortype = GUID{0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    // Each refused row breaks one rule and keeps the rest valid. Sizes must be even and from 2 to
    // 8192: 8194 is used instead of 8193 so that oddness cannot be the reason for the refusal. A
    // block of 87 bytes is one short of the 88 that a video info header takes, and the
    // FORMAT_VideoInfo2 row keeps 88 bytes so that only the format type is wrong.
    const Case cases[] = {
        {"private planar", VideoType(MEDIASUBTYPE_BackProcessYUV, 320, 240, 12), true},
        {"YV12", VideoType(MEDIASUBTYPE_YV12, 320, 240, 12), true},
        {"YUY2", VideoType(MEDIASUBTYPE_YUY2, 320, 240, 16), true},
        {"largest", VideoType(MEDIASUBTYPE_YV12, 8192, 8192), true},
        {"smallest", VideoType(MEDIASUBTYPE_YV12, 2, 2), true},
        {"RGB24 input", VideoType(MEDIASUBTYPE_RGB24, 320, 240, 24), false},
        {"audio", audio, false},
        {"other format type", VideoType(MEDIASUBTYPE_YV12, 320, 240, 12, 88, FORMAT_VideoInfo2), false},
        {"short format block", VideoType(MEDIASUBTYPE_YV12, 320, 240, 12, 87), false},
        {"no format block", VideoType(MEDIASUBTYPE_YV12, 320, 240, 12, 0), false},
        {"width 0", VideoType(MEDIASUBTYPE_YV12, 0, 240), false},
        {"height 0", VideoType(MEDIASUBTYPE_YV12, 320, 0), false},
        {"negative width", VideoType(MEDIASUBTYPE_YV12, -320, 240), false},
        {"negative height", VideoType(MEDIASUBTYPE_YUY2, 320, -240), false},
        {"odd width", VideoType(MEDIASUBTYPE_YV12, 321, 240), false},
        {"odd height", VideoType(MEDIASUBTYPE_YUY2, 320, 241), false},
        {"too wide", VideoType(MEDIASUBTYPE_YV12, 8194, 240), false},
        {"too high", VideoType(MEDIASUBTYPE_YV12, 320, 8194), false},
    };
    for (const Case& c : cases) {
        FilterGraph graph(CreateFilterByClsid());
        EXPECT_EQ(graph.ConnectInput(c.type), c.accepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED) << c.what;
    }
}

TEST_F(PostFilterTest, OffersFiveOutputTypesInOrder)
{
    FilterGraph graph(CreateFilterByClsid());
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YUY2, 320, 240, 16)), S_OK);
    // Refusing every type makes the pin go through its whole list, and the sink's record of the
    // offers then shows both their content and their order.
    graph.sink.accept = [](const CMediaType&) { return false; };
    EXPECT_EQ(graph.out->Connect(&graph.sink, nullptr), VFW_E_NO_ACCEPTABLE_TYPES);
    // One expected offer for the 320 × 240 input; the position in the array is the expected
    // position in the list. The planar types take one and a half bytes a pixel, so 320 * 240 * 3 /
    // 2 = 115,200, against 307,200 for RGB32.
    struct Row
    {
        const GUID* subtype;
        std::uint32_t compression;
        std::uint16_t bitCount;
        std::uint32_t sizeImage;
    } const rows[] = {
        {&MEDIASUBTYPE_BackProcessYUV, 0x81BE6F03, 12, 320 * 240 * 3 / 2},
        {&MEDIASUBTYPE_RGB24, 0, 24, 320 * 240 * 3},
        {&MEDIASUBTYPE_YUY2, 0x32595559, 16, 320 * 240 * 2},
        {&MEDIASUBTYPE_RGB32, 0, 32, 320 * 240 * 4},
        {&MEDIASUBTYPE_YV12, 0x32315659, 12, 320 * 240 * 3 / 2},
    };
    ASSERT_EQ(graph.sink.offered.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const CMediaType& offered = graph.sink.offered[i];
        EXPECT_EQ(*offered.Type(), MEDIATYPE_Video) << i;
        EXPECT_EQ(*offered.Subtype(), *rows[i].subtype) << i;
        EXPECT_EQ(*offered.FormatType(), FORMAT_VideoInfo) << i;
        EXPECT_TRUE(offered.IsTemporalCompressed()) << i;
        EXPECT_EQ(offered.GetSampleSize(), rows[i].sizeImage) << i;
        // Checked before VideoInfo() is read: 88 bytes are the 48 in front of the bitmap header
        // and the 40 of the header itself.
        ASSERT_EQ(offered.FormatLength(), 88u);
        const BITMAPINFOHEADER& bmi = offered.VideoInfo()->bmiHeader;
        EXPECT_EQ(bmi.biSize, 40u);
        EXPECT_EQ(bmi.biWidth, 320);
        EXPECT_EQ(bmi.biHeight, 240);
        EXPECT_EQ(bmi.biPlanes, 1);
        EXPECT_EQ(bmi.biCompression, rows[i].compression) << i;
        EXPECT_EQ(bmi.biBitCount, rows[i].bitCount) << i;
        EXPECT_EQ(bmi.biSizeImage, rows[i].sizeImage) << i;
    }
}

TEST_F(PostFilterTest, DirectCallsOutsideTheConnectionOrder)
{
    TempDir noPlugins;
    CBackProcessFilter* filter = new CBackProcessFilter(nullptr, QString::fromStdString(noPlugins.Path().string()));
    // The reference held here keeps the object alive for the raw pointer, which is needed because
    // GetMediaType, DecideBufferSize, CheckTransform and SetMediaType are called on the class and
    // not through IBaseFilter.
    ComPtr<IBaseFilter> holder = static_cast<IBaseFilter*>(filter);
    CMediaType type;
    // Without a connected input there is no picture size to build an output type or a buffer size
    // from, so both calls are made before the graph exists and must fail.
    EXPECT_EQ(filter->GetMediaType(0, &type), E_UNEXPECTED);
    auto* allocator = new CMemAllocator;
    ComPtr<IMemAllocator> allocatorHolder = allocator;
    ALLOCATOR_PROPERTIES properties{};
    EXPECT_EQ(filter->DecideBufferSize(allocator, &properties), E_UNEXPECTED);

    FilterGraph graph(holder);
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YV12, 320, 240, 12)), S_OK);
    // The five types have the indexes 0 to 4, so 5 is the first one past the end. Its result is a
    // success code, and a caller that tests just SUCCEEDED would go on as if it had been given a
    // type.
    EXPECT_EQ(filter->GetMediaType(5, &type), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(filter->GetMediaType(-1, &type), E_INVALIDARG);

    const CMediaType yv12 = VideoType(MEDIASUBTYPE_YV12, 320, 240, 12);
    struct Pair
    {
        const GUID* out;
        HRESULT expected;
    } const pairs[] = {
        {&MEDIASUBTYPE_RGB555, S_FALSE}, {&MEDIASUBTYPE_RGB565, S_FALSE}, {&MEDIASUBTYPE_RGB32, S_OK},
        {&MEDIASUBTYPE_RGB24, S_OK},     {&MEDIASUBTYPE_YUY2, S_OK},      {&MEDIASUBTYPE_YV12, S_OK},
        {&MEDIASUBTYPE_BackProcessYUV, S_OK},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(filter->CheckTransform(&yv12, Address(VideoType(*p.out, 320, 240))), p.expected) << GuidToString(*p.out);
    EXPECT_EQ(filter->CheckTransform(Address(VideoType(MEDIASUBTYPE_RGB24, 320, 240)), Address(VideoType(MEDIASUBTYPE_RGB32, 320, 240))),
              S_FALSE);

    // SetMediaType: output direction only, by the format type and subtype.
    EXPECT_EQ(filter->SetMediaType(PINDIR_OUTPUT, Address(VideoType(MEDIASUBTYPE_RGB555, 320, 240))), S_FALSE);
    EXPECT_EQ(filter->SetMediaType(PINDIR_OUTPUT, Address(VideoType(MEDIASUBTYPE_RGB32, 320, 240, 32, 88, FORMAT_VideoInfo2))),
              S_FALSE);
    EXPECT_EQ(filter->SetMediaType(PINDIR_OUTPUT, Address(VideoType(MEDIASUBTYPE_RGB24, 320, 240))), S_OK);
    // A negative height is allowed on the output, where its sign chooses the line order for RGB,
    // though the input pin refuses it.
    EXPECT_EQ(filter->SetMediaType(PINDIR_OUTPUT, Address(VideoType(MEDIASUBTYPE_YUY2, 320, -240))), S_OK);
    EXPECT_EQ(filter->SetMediaType(PINDIR_INPUT, Address(VideoType(MEDIASUBTYPE_RGB555, 320, 240))), S_OK);
}

// The 320 × 240 YV12 to RGB32 example: one output buffer of 307,200 bytes and
// a bottom-up picture for a positive height.
TEST_F(PostFilterTest, Yv12ToRgb32GivesAFlippedPictureInA307200ByteBuffer)
{
    FilterGraph graph(CreateFilterByClsid());
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YV12, 320, 240, 12)), S_OK);
    ASSERT_EQ(graph.ConnectOutputSubtype(MEDIASUBTYPE_RGB32), S_OK);
    ALLOCATOR_PROPERTIES granted{};
    ASSERT_NE(graph.sink.Allocator(), nullptr);
    graph.sink.Allocator()->GetProperties(&granted);
    EXPECT_EQ(granted.cbBuffer, 307200);
    EXPECT_EQ(granted.cBuffers, 1);

    const Bytes frame = PlanarPicture(320, 240, 1);
    ASSERT_EQ(graph.Deliver(frame), S_OK);
    // libswscale writes the top line first, so the reference is turned over, with a line length of
    // 320 * 4 = 1,280 bytes, before it is compared.
    const Bytes reference = FlipLines(SwsConvert(frame, Layout::YV12, Layout::Bgra, 320, 240), 320 * 4);
    const Bytes got = graph.Last();
    EXPECT_LE(MaxDifference(got, reference, true), kRgbTolerance);
    // Pixels lie in memory as blue, green, red, alpha, which puts alpha at 3, 7, 11 and so on. It
    // must be exactly 0, so it is checked apart from the colours and their tolerance.
    for (size_t i = 3; i < got.size(); i += 4)
        ASSERT_EQ(got[i], 0) << "alpha at " << i;
}

TEST_F(PostFilterTest, EveryInputToEveryOutputMatchesLibswscale)
{
    constexpr int w = 64, h = 48;
    struct Input
    {
        const GUID* subtype;
        Layout layout;
        size_t bytes;
    } const inputs[] = {
        {&MEDIASUBTYPE_BackProcessYUV, Layout::I420, w * h * 3 / 2},
        {&MEDIASUBTYPE_YV12, Layout::YV12, w * h * 3 / 2},
        {&MEDIASUBTYPE_YUY2, Layout::Yuy2, w * h * 2},
    };
    // YUV outputs must match byte for byte; RGB outputs get the tolerance and are flipped, since
    // the offered types have a positive height.
    struct Output
    {
        const GUID* subtype;
        Layout layout;
        int tolerance;
        bool flipped;
    } const outputs[] = {
        {&MEDIASUBTYPE_RGB32, Layout::Bgra, kRgbTolerance, true},
        {&MEDIASUBTYPE_RGB24, Layout::Bgr24, kRgbTolerance, true},
        {&MEDIASUBTYPE_YUY2, Layout::Yuy2, 0, false},  {&MEDIASUBTYPE_YV12, Layout::YV12, 0, false},
        {&MEDIASUBTYPE_BackProcessYUV, Layout::I420, 0, false},
    };
    for (const Input& input : inputs) {
        for (const Output& output : outputs) {
            FilterGraph graph(CreateFilterByClsid());
            ASSERT_EQ(graph.ConnectInput(VideoType(*input.subtype, w, h)), S_OK);
            ASSERT_EQ(graph.ConnectOutputSubtype(*output.subtype), S_OK);
            const Bytes frame = input.layout == Layout::Yuy2 ? Yuy2Picture(w, h, 7) : PlanarPicture(w, h, 7);
            ASSERT_EQ(graph.Deliver(frame), S_OK);
            // Planar first, as the filter goes, then to the output.
            const Bytes planar =
                input.layout == Layout::Yuy2 ? SwsConvert(frame, Layout::Yuy2, Layout::I420, w, h) : frame;
            // I420 has U before V and YV12 has V before U. The conversion must be told the order
            // of the planar picture at hand, or the reference would have its chroma swapped.
            const Layout planarLayout = input.layout == Layout::Yuy2 ? Layout::I420 : input.layout;
            Bytes reference = SwsConvert(planar, planarLayout, output.layout, w, h);
            if (output.flipped)
                reference = FlipLines(reference, w * (output.layout == Layout::Bgra ? 4 : 3));
            EXPECT_LE(MaxDifference(graph.Last(), reference, output.layout == Layout::Bgra), output.tolerance)
                << GuidToString(*input.subtype) << " to " << GuidToString(*output.subtype);
        }
    }
}

TEST_F(PostFilterTest, FlipRuleFollowsTheOutputHeightSign)
{
    constexpr int w = 32, h = 16;
    const Bytes frame = PlanarPicture(w, h, 3);
    // A positive RGB height means a bottom-up picture and a negative one a top-down picture, while
    // YUY2 is top-down with either sign. The rows pair both signs for each subtype to hold the
    // filter to this.
    struct Case
    {
        const GUID* subtype;
        int height;
        Layout layout;
        int bytesPerPixel;
        bool flipped;
    } const cases[] = {
        {&MEDIASUBTYPE_RGB32, h, Layout::Bgra, 4, true},   {&MEDIASUBTYPE_RGB32, -h, Layout::Bgra, 4, false},
        {&MEDIASUBTYPE_RGB24, h, Layout::Bgr24, 3, true},  {&MEDIASUBTYPE_RGB24, -h, Layout::Bgr24, 3, false},
        {&MEDIASUBTYPE_YUY2, h, Layout::Yuy2, 2, false},   {&MEDIASUBTYPE_YUY2, -h, Layout::Yuy2, 2, false},
    };
    for (const Case& c : cases) {
        FilterGraph graph(CreateFilterByClsid());
        ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YV12, w, h, 12)), S_OK);
        ASSERT_EQ(graph.ConnectOutput(VideoType(*c.subtype, w, c.height)), S_OK);
        ASSERT_EQ(graph.Deliver(frame), S_OK);
        Bytes reference = SwsConvert(frame, Layout::YV12, c.layout, w, h);
        if (c.flipped)
            reference = FlipLines(reference, w * c.bytesPerPixel);
        EXPECT_LE(MaxDifference(graph.Last(), reference, c.layout == Layout::Bgra), c.layout == Layout::Yuy2 ? 0 : kRgbTolerance)
            << GuidToString(*c.subtype) << " height " << c.height;
    }
}

TEST_F(PostFilterTest, LineLengthOtherThanWidthCopiesLineByLine)
{
    // Lines of 24 bytes for a picture 16 wide leave 8 bytes over after each luma line and 4 after
    // each chroma line, so a single block copy of the picture would put its lines in the wrong
    // places.
    constexpr int w = 16, h = 8, L = 24;
    const Bytes frame = NoisePicture(w * h * 3 / 2, 4);
    for (const GUID* subtype : {&MEDIASUBTYPE_YV12, &MEDIASUBTYPE_BackProcessYUV}) {
        FilterGraph graph(CreateFilterByClsid());
        ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_BackProcessYUV, w, h, 12)), S_OK);
        ASSERT_EQ(graph.ConnectOutput(VideoType(*subtype, L, h)), S_OK);
        // The line length comes with a media type on the output sample.
        static_cast<CMemAllocator*>(graph.sink.Allocator())->SetNextMediaType(VideoType(*subtype, L, h));
        ASSERT_EQ(graph.Deliver(frame), S_OK);
        const Bytes got = graph.Last();
        ASSERT_EQ(got.size(), size_t(L * h + 2 * (L / 2) * (h / 2)));
        // Compares addresses, which works because the loop walks over pointers to these same
        // constants. The input has U first, so for YV12 the first output chroma plane must come
        // from v.
        const bool yv12 = subtype == &MEDIASUBTYPE_YV12;
        const std::uint8_t* u = frame.data() + w * h;
        const std::uint8_t* v = u + w * h / 4;
        for (int line = 0; line < h; ++line)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(got[line * L + x], frame[line * w + x]);
        for (int line = 0; line < h / 2; ++line) {
            for (int x = 0; x < w / 2; ++x) {
                ASSERT_EQ(got[L * h + line * (L / 2) + x], (yv12 ? v : u)[line * (w / 2) + x]);
                // The second chroma plane starts 48 bytes after the first, at 192 + 48 = 240,
                // because the output's chroma lines are 12 bytes long, not 8 as in the input.
                ASSERT_EQ(got[L * h + (L / 2) * (h / 2) + line * (L / 2) + x], (yv12 ? u : v)[line * (w / 2) + x]);
            }
        }
    }
}

TEST_F(PostFilterTest, OutputBufferIsSizedFromTheOutputFormat)
{
    // The size is the larger of what the output format needs and a floor of input width × height ×
    // 4, here 32 * 16 * 4 = 2,048. RGB24 with lines of 64 needs 64 * 16 * 3 = 3,072 and gets just
    // that; YV12 needs 32 * 16 * 3 / 2 = 768 and is raised to 2,048.
    struct Case
    {
        const GUID* subtype;
        int lineLength;
        int expected;
    } const cases[] = {
        {&MEDIASUBTYPE_RGB32, 64, 64 * 16 * 4},  // L × h × 4 beyond the floor
        {&MEDIASUBTYPE_RGB24, 64, 64 * 16 * 3},
        {&MEDIASUBTYPE_YV12, 32, 32 * 16 * 4},  // at least w × h × 4
        {&MEDIASUBTYPE_YUY2, 200, 200 * 16 * 2},
    };
    for (const Case& c : cases) {
        FilterGraph graph(CreateFilterByClsid());
        ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YV12, 32, 16, 12)), S_OK);
        ASSERT_EQ(graph.ConnectOutput(VideoType(*c.subtype, c.lineLength, 16)), S_OK);
        ALLOCATOR_PROPERTIES granted{};
        graph.sink.Allocator()->GetProperties(&granted);
        EXPECT_EQ(granted.cbBuffer, c.expected) << GuidToString(*c.subtype);
    }
}

TEST_F(PostFilterTest, AllocatorGrantingLessRefusesTheConnection)
{
    // The rows limit one thing at a time. RGB32 at 32 × 16 needs 2,048 bytes, so a limit of 2,047
    // misses it by one; a grant of no buffers has its own error code; and an allocator's own
    // failure must come back unchanged as the result of the connection.
    struct Case
    {
        std::optional<std::int32_t> maxBuffers, maxSize;
        HRESULT failWith, expected;
    } const cases[] = {
        {std::nullopt, 32 * 16 * 4 - 1, S_OK, E_INVALIDARG},
        {0, std::nullopt, S_OK, VFW_E_SIZENOTSET},
        {std::nullopt, std::nullopt, E_OUTOFMEMORY, E_OUTOFMEMORY},
    };
    for (const Case& c : cases) {
        FilterGraph graph(CreateFilterByClsid());
        auto* allocator = new LimitedAllocator;
        allocator->maxBuffers = c.maxBuffers;
        allocator->maxBufferSize = c.maxSize;
        allocator->failWith = c.failWith;
        graph.sink.OfferAllocator(allocator);
        ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YV12, 32, 16, 12)), S_OK);
        EXPECT_EQ(graph.ConnectOutput(VideoType(MEDIASUBTYPE_RGB32, 32, 16)), c.expected);
    }
}

TEST_F(PostFilterTest, SamplePropertiesAreCopied)
{
    FilterGraph graph(CreateFilterByClsid());
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YV12, 16, 8, 12)), S_OK);
    ASSERT_EQ(graph.ConnectOutputSubtype(MEDIASUBTYPE_YV12), S_OK);
    const Bytes frame = NoisePicture(16 * 8 * 3 / 2, 5);
    // The first sample has times, sync and discontinuity set and the second just preroll, so a
    // value left over from the first would show up on the second.
    TestSampleSetup setup;
    setup.start = 1000;
    setup.stop = 2000;
    setup.mediaStart = 7;
    setup.mediaStop = 8;
    setup.sync = true;
    setup.discontinuity = true;
    ASSERT_EQ(graph.Deliver(frame, setup), S_OK);
    TestSampleSetup bare;
    bare.preroll = true;
    ASSERT_EQ(graph.Deliver(frame, bare), S_OK);
    ASSERT_EQ(graph.sink.received.size(), 2u);
    const ReceivedSample& first = graph.sink.received[0];
    EXPECT_EQ(first.timeResult, S_OK);
    EXPECT_EQ(first.start, 1000);
    EXPECT_EQ(first.stop, 2000);
    EXPECT_EQ(first.mediaTimeResult, S_OK);
    EXPECT_EQ(first.mediaStart, 7);
    EXPECT_TRUE(first.sync && first.discontinuity && !first.preroll);
    const ReceivedSample& second = graph.sink.received[1];
    EXPECT_EQ(second.timeResult, VFW_E_SAMPLE_TIME_NOT_SET);
    EXPECT_EQ(second.mediaTimeResult, VFW_E_MEDIA_TIME_NOT_SET);
    EXPECT_TRUE(second.preroll && !second.sync && !second.discontinuity);
    EXPECT_EQ(second.bytes, frame);
}

// A sample whose preroll query fails.
class BrokenSample : public CMediaSample
{
public:
    using CMediaSample::CMediaSample;
    HRESULT IsPreroll() override { return E_FAIL; }
};

TEST_F(PostFilterTest, FramesThatCannotBeDoneAreSkipped)
{
    FilterGraph graph(CreateFilterByClsid());
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YV12, 32, 16, 12)), S_OK);
    ASSERT_EQ(graph.ConnectOutputSubtype(MEDIASUBTYPE_RGB32), S_OK);
    Bytes frame = NoisePicture(32 * 16 * 3 / 2, 6);

    // The sample lives on the stack and points into frame, so frame must outlast it. The test
    // takes a reference of its own so that the count cannot fall to zero, and so lead to a delete,
    // when the filter releases what it took.
    BrokenSample broken(nullptr, frame.data(), static_cast<std::int32_t>(frame.size()));
    broken.AddRef();
    // A dropped frame is not an error to the source: the delivery returns S_OK, and the empty sink
    // is what shows the skip. A failure code would tell the upstream side to stop sending.
    EXPECT_EQ(graph.source.DeliverSample(&broken), S_OK);
    EXPECT_TRUE(graph.sink.received.empty());

    Bytes shortFrame(frame.begin(), frame.end() - 1);
    EXPECT_EQ(graph.Deliver(shortFrame), S_OK);
    EXPECT_TRUE(graph.sink.received.empty());

    // A downstream format change to lines longer than the buffer holds.
    auto* allocator = static_cast<CMemAllocator*>(graph.sink.Allocator());
    // 33 pixels a line need 33 * 16 * 4 = 2,112 bytes, while the buffer was sized for 2,048 at
    // connection.
    allocator->SetNextMediaType(VideoType(MEDIASUBTYPE_RGB32, 33, 16));
    EXPECT_EQ(graph.Deliver(frame), S_OK);
    EXPECT_TRUE(graph.sink.received.empty());

    // The line length stays until another media type comes with a sample.
    EXPECT_EQ(graph.Deliver(frame), S_OK);
    EXPECT_TRUE(graph.sink.received.empty());
    // Going back to 32 lets the next frame through; the count of 1 below also shows that none of
    // the earlier frames was held back and delivered late.
    allocator->SetNextMediaType(VideoType(MEDIASUBTYPE_RGB32, 32, 16));
    ASSERT_EQ(graph.Deliver(frame), S_OK);
    EXPECT_EQ(graph.sink.received.size(), 1u);
}

TEST_F(PostFilterTest, SampleMediaTypeChangesLineLengthAndFlip)
{
    constexpr int w = 32, h = 16;
    FilterGraph graph(CreateFilterByClsid());
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YV12, w, h, 12)), S_OK);
    ASSERT_EQ(graph.ConnectOutput(VideoType(MEDIASUBTYPE_RGB32, w, h)), S_OK);
    const Bytes frame = PlanarPicture(w, h, 8);
    auto* allocator = static_cast<CMemAllocator*>(graph.sink.Allocator());
    // The sign of the height is all that differs from the connected type, which would give a
    // bottom-up picture, so the unflipped reference below matches only if the sample's type took
    // effect.
    allocator->SetNextMediaType(VideoType(MEDIASUBTYPE_RGB32, w, -h));
    ASSERT_EQ(graph.Deliver(frame), S_OK);
    const Bytes reference = SwsConvert(frame, Layout::YV12, Layout::Bgra, w, h);
    EXPECT_LE(MaxDifference(graph.Last(), reference, true), kRgbTolerance); // top-down now
}

TEST_F(PostFilterTest, WorkBuffersGrowWithALargerInput)
{
    // YUY2 input goes through a planar picture on its way to the output. For the first connection,
    // 16 × 8, that picture takes 192 bytes; the second needs 96 * 64 * 3 / 2 = 9,216, so a work
    // buffer kept at the first size would be overrun.
    FilterGraph graph(CreateFilterByClsid());
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YUY2, 16, 8, 16)), S_OK);
    // Each end keeps its own connection, so both are disconnected before the pins are joined
    // again.
    graph.in->Disconnect();
    graph.source.Disconnect();
    constexpr int w = 96, h = 64;
    ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YUY2, w, h, 16)), S_OK);
    ASSERT_EQ(graph.ConnectOutputSubtype(MEDIASUBTYPE_BackProcessYUV), S_OK);
    const Bytes frame = NoisePicture(w * h * 2, 9);
    ASSERT_EQ(graph.Deliver(frame), S_OK);
    EXPECT_EQ(graph.Last(), SwsConvert(frame, Layout::Yuy2, Layout::I420, w, h));
}

TEST_F(PostFilterTest, NarrowPicturesConvertWithoutSpillingOverTheirLines)
{
    // None of these widths is a multiple of 4, and the chroma lines are 1, 3, 7 and 9 bytes long,
    // so a conversion that works in larger blocks has a remainder to handle at the end of a line.
    for (int w : {2, 6, 14, 18}) {
        const int h = 4;
        FilterGraph graph(CreateFilterByClsid());
        ASSERT_EQ(graph.ConnectInput(VideoType(MEDIASUBTYPE_YV12, w, h, 12)), S_OK);
        ASSERT_EQ(graph.ConnectOutput(VideoType(MEDIASUBTYPE_YUY2, w, h)), S_OK);
        const Bytes frame = NoisePicture(w * h * 3 / 2, 10);
        ASSERT_EQ(graph.Deliver(frame), S_OK);
        EXPECT_EQ(graph.Last(), SwsConvert(frame, Layout::YV12, Layout::Yuy2, w, h)) << w;
    }
}

} // namespace
