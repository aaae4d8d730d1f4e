// The transform-filter base driven by the test source and sink: the order of
// the connection calls, skipping, and the allocator checks.
#include "CTransformFilter.h"
#include "CTransformInputPin.h"
#include "CTransformOutputPin.h"
#include "ComPtr.h"
#include "TestSinkPin.h"
#include "TestSourcePin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Arbitrary id for the filter under test; the last test reads it back through GetClassID.
constexpr CLSID kClsid{0x22222222, 0x2222, 0x3333, {4, 4, 5, 5, 5, 5, 5, 5}};

// Copies the input, inverts it, and logs each call the base makes.
class RecordingFilter : public CTransformFilter
{
public:
    RecordingFilter() : CTransformFilter("Recording", nullptr, kClsid) {}

    std::vector<std::string> log;
    // Returned by Transform, so a test can make the filter skip a frame by setting S_FALSE.
    HRESULT transformResult = S_OK;
    // Bytes DecideBufferSize asks for; the allocator test sets its limit below this.
    int bufferSize = 64;

    HRESULT Transform(IMediaSample* in, IMediaSample* out) override
    {
        log.push_back("Transform");
        std::uint8_t *src = nullptr, *dst = nullptr;
        in->GetPointer(&src);
        out->GetPointer(&dst);
        const int n = in->GetActualDataLength();
        // Inverting makes the result differ from the input: 1, 2, 3 becomes 254, 253, 252, so an
        // untransformed buffer would be noticed.
        for (int i = 0; i < n; ++i)
            dst[i] = static_cast<std::uint8_t>(255 - src[i]);
        out->SetActualDataLength(n);
        return transformResult;
    }
    HRESULT CheckInputType(const CMediaType* in) override
    {
        log.push_back("CheckInputType");
        return *in->Subtype() == MEDIASUBTYPE_YUY2 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT CheckTransform(const CMediaType*, const CMediaType* out) override
    {
        log.push_back("CheckTransform");
        // Refuses RGB555 with S_FALSE, a success code, which checks that the base compares with
        // S_OK instead of testing FAILED.
        return *out->Subtype() == MEDIASUBTYPE_RGB555 ? S_FALSE : S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override
    {
        log.push_back("DecideBufferSize");
        // With one buffer, a sample that is not given back leaves nothing for the next frame.
        // Alignment and prefix stay as the output pin filled them in.
        properties->cBuffers = 1;
        properties->cbBuffer = bufferSize;
        ALLOCATOR_PROPERTIES actual{};
        const HRESULT hr = allocator->SetProperties(properties, &actual);
        if (FAILED(hr))
            return hr;
        // An allocator may succeed and still grant less than asked, so the granted size is
        // compared: 32 against 64 is refused.
        return actual.cbBuffer < properties->cbBuffer ? E_INVALIDARG : S_OK;
    }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        log.push_back("GetMediaType " + std::to_string(position));
        // The order decides the outcome of the tests: RGB555 is refused by CheckTransform, RGB32
        // is the first type the sink gets to see, RGB24 the fallback.
        static const GUID* kOffered[] = {&MEDIASUBTYPE_RGB555, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24};
        if (position < 0)
            return E_INVALIDARG;
        if (position >= 3)
            return VFW_S_NO_MORE_ITEMS;
        *type = CMediaType(MEDIATYPE_Video);
        type->SetSubtype(kOffered[position]);
        return S_OK;
    }
    // Logs the direction only, which is enough to see when each side was told its type.
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType*) override
    {
        log.push_back(direction == PINDIR_INPUT ? "SetMediaType in" : "SetMediaType out");
        return S_OK;
    }
};

// The one subtype that CheckInputType accepts.
CMediaType Yuy2()
{
    CMediaType type(MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_YUY2);
    return type;
}

struct Graph
{
    // The raw pointer reaches the recording members, while holder has the reference that keeps the
    // filter alive.
    RecordingFilter* filter = new RecordingFilter;
    ComPtr<IBaseFilter> holder = filter;
    TestSourcePin source;
    TestSinkPin sink;

    HRESULT ConnectInput(const CMediaType& type) { return source.Connect(filter->InputPin(), &type); }
    // The null type makes the output pin walk the filter's own list of types.
    HRESULT ConnectOutput() { return filter->OutputPin()->Connect(&sink, nullptr); }
};

// Compares the whole call log, so an extra, missing or reordered call from the base fails the
// test. The early ConnectOutput leaves no entry, because the pin returns before asking for a type.
TEST(TransformFilterTest, ConnectsInGraphOrderAndDelivers)
{
    Graph graph;
    // The output cannot connect before the input.
    EXPECT_EQ(graph.ConnectOutput(), E_UNEXPECTED);
    ASSERT_EQ(graph.ConnectInput(Yuy2()), S_OK);
    // The sink refuses RGB32, so the base goes on to RGB24.
    graph.sink.accept = [](const CMediaType& t) { return *t.Subtype() != MEDIASUBTYPE_RGB32; };
    ASSERT_EQ(graph.ConnectOutput(), S_OK);
    // Two rather than three: RGB555 was turned down by CheckTransform and did not get as far as
    // the sink.
    ASSERT_EQ(graph.sink.offered.size(), 2u);
    EXPECT_EQ(*graph.sink.offered[1].Subtype(), MEDIASUBTYPE_RGB24);
    ASSERT_EQ(graph.source.Deliver({1, 2, 3}), S_OK);
    // SetMediaType out appears twice because the filter is told of a type before the sink answers;
    // DecideBufferSize appears once, after the sink has accepted.
    const std::vector<std::string> expected = {
        "CheckInputType", "SetMediaType in",                                       // input connection
        "GetMediaType 0", "CheckTransform",                                        // RGB555 refused
        "GetMediaType 1", "CheckTransform", "SetMediaType out",                    // sink refuses
        "GetMediaType 2", "CheckTransform", "SetMediaType out", "DecideBufferSize", // connected
        "Transform",
    };
    EXPECT_EQ(graph.filter->log, expected);
    ASSERT_EQ(graph.sink.received.size(), 1u);
    EXPECT_EQ(graph.sink.received[0].bytes, (std::vector<std::uint8_t>{254, 253, 252}));
}

// Covers refusal at either end and checks that a refused attempt leaves the pin unconnected, so
// the input can still connect with YUY2 afterwards.
TEST(TransformFilterTest, RefusedInputAndNoAcceptableOutput)
{
    Graph graph;
    CMediaType other(MEDIATYPE_Video);
    other.SetSubtype(&MEDIASUBTYPE_RGB24);
    EXPECT_EQ(graph.ConnectInput(other), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_FALSE(graph.filter->InputPin()->IsConnected());
    ASSERT_EQ(graph.ConnectInput(Yuy2()), S_OK);
    EXPECT_EQ(graph.ConnectInput(Yuy2()), VFW_E_ALREADY_CONNECTED);
    graph.sink.accept = [](const CMediaType&) { return false; };
    // The filter refuses RGB555 and the sink refuses the other two. Mere refusals do not replace
    // the default result, so the caller hears that no type was acceptable.
    EXPECT_EQ(graph.ConnectOutput(), VFW_E_NO_ACCEPTABLE_TYPES);
    EXPECT_FALSE(graph.filter->OutputPin()->IsConnected());
}

TEST(TransformFilterTest, SkippedFramesAreNotDelivered)
{
    Graph graph;
    ASSERT_EQ(graph.ConnectInput(Yuy2()), S_OK);
    ASSERT_EQ(graph.ConnectOutput(), S_OK);
    // S_FALSE from Transform drops the frame, yet the source still gets S_OK, since skipping is
    // not an error upstream.
    graph.filter->transformResult = S_FALSE;
    EXPECT_EQ(graph.source.Deliver({1}), S_OK);
    EXPECT_TRUE(graph.sink.received.empty());
    // The one buffer came back to the allocator: the next frame gets it.
    graph.filter->transformResult = S_OK;
    EXPECT_EQ(graph.source.Deliver({1}), S_OK);
    EXPECT_EQ(graph.sink.received.size(), 1u);
}

// Runs the connection against an allocator offered by the sink. In the first case 32 bytes are
// granted for 64 and DecideBufferSize returns E_INVALIDARG; in the second the failure of
// SetProperties comes straight through; the third has no limit and connects. The output pin tries
// RGB32 and then RGB24, both fail alike, and Connect reports that failure instead of
// VFW_E_NO_ACCEPTABLE_TYPES.
TEST(TransformFilterTest, AllocatorThatGrantsLessOrFailsEndsTheConnection)
{
    struct Case
    {
        std::optional<std::int32_t> maxSize;
        HRESULT failWith;
        HRESULT expected;
    } const cases[] = {
        {32, S_OK, E_INVALIDARG},
        {std::nullopt, E_OUTOFMEMORY, E_OUTOFMEMORY},
        {std::nullopt, S_OK, S_OK},
    };
    for (const Case& c : cases) {
        // A new graph for each case, so no connection or allocator carries over.
        Graph graph;
        auto* allocator = new LimitedAllocator;
        allocator->maxBufferSize = c.maxSize;
        allocator->failWith = c.failWith;
        graph.sink.OfferAllocator(allocator);
        ASSERT_EQ(graph.ConnectInput(Yuy2()), S_OK);
        EXPECT_EQ(graph.ConnectOutput(), c.expected);
        // A failure in the allocator step comes after the sink has accepted, so this checks that
        // the output pin was rolled back.
        EXPECT_EQ(graph.filter->OutputPin()->IsConnected(), c.expected == S_OK);
    }
}

// COM's identity rule: whichever interface one starts from, asking for IUnknown must give the same
// pointer.
TEST(TransformFilterTest, InterfacesPinsAndIdentity)
{
    Graph graph;
    ComPtr<IUnknown> identity;
    ASSERT_EQ(graph.holder.As(IID_IUnknown, identity), S_OK);
    const IID interfaces[] = {IID_IBaseFilter, IID_IMediaFilter, IID_IPersist, IID_IAMovieSetup};
    for (const IID& iid : interfaces) {
        ComPtr<IUnknown> itf;
        ASSERT_EQ(graph.holder.As(iid, itf), S_OK) << GuidToString(iid);
        ComPtr<IUnknown> again;
        ASSERT_EQ(itf.As(IID_IUnknown, again), S_OK);
        EXPECT_EQ(again.Get(), identity.Get());
    }
    ComPtr<IUnknown> none;
    // Pins are separate objects, reached through FindPin or GetPin and not through the filter's
    // QueryInterface.
    EXPECT_EQ(graph.holder.As(IID_IPin, none), E_NOINTERFACE);
    ComPtr<IPin> pin;
    ASSERT_EQ(graph.holder->FindPin("XForm In", &pin), S_OK);
    std::string id;
    pin->QueryId(&id);
    EXPECT_EQ(id, "XForm In");
    // Index 1 is the output pin; with two pins, index 2 is the first past the end.
    ASSERT_EQ(graph.holder->GetPin(1, &pin), S_OK);
    pin->QueryId(&id);
    EXPECT_EQ(id, "XForm Out");
    // This is a success code, so a caller listing pins has to compare for it.
    EXPECT_EQ(graph.holder->GetPin(2, &pin), VFW_S_NO_MORE_ITEMS);
    // The id must match in full; the tail of "XForm In" is not enough.
    EXPECT_EQ(graph.holder->FindPin("In", &pin), VFW_E_NOT_FOUND);
    CLSID clsid{};
    graph.holder->GetClassID(&clsid);
    EXPECT_EQ(clsid, kClsid);
}

} // namespace
