// The animated-picture control as a container meets it: registered by its
// library's DllRegisterServer into the test's own per-user folder, created
// by class id, called through its interface and by dispatch id, drawn.
#include "CFerloObject.h"
#include "ComCreate.h"
#include "ComPtr.h"
#include "ControlTestSupport.h"
#include "FakeAnimationClock.h"
#include "GifBuilder.h"
#include "Himetric.h"
#include "IFerloObject.h"
#include "OleInterfaces.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {


QString FerloPath()
{
    return BuiltServerPath(QStringLiteral("libFerlo.so"));
}

HRESULT CallEntry(const char* name)
{
    return CallServerEntry(FerloPath(), name);
}

// Fills `bounds` of a white canvas through the control's drawing.
QImage DrawnBy(IUnknown* control, QSize canvasSize, RECT bounds, HRESULT* hr = nullptr)
{
    QImage canvas(canvasSize, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    ComPtr<IViewObject> view;
    control->QueryInterface(IID_IViewObject, view.AsOut());
    QPainter painter(&canvas);
    // A control without IViewObject leaves the canvas white and gives E_NOINTERFACE, so a test can
    // tell it from a drawing that returned S_FALSE.
    const HRESULT result = view ? view->Draw(DVASPECT_CONTENT, &painter, &bounds) : E_NOINTERFACE;
    // Painting has to end before the canvas is handed back, while the painter would otherwise
    // still be active on it.
    painter.end();
    if (hr)
        *hr = result;
    return canvas;
}

// Registers the built library before each test and creates the control by class id, so a fault in
// registration shows up as a failed creation and not only as a missing key.
class FerloControlTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureControlTestApplication(); }

    void SetUp() override
    {
        // Clears what an earlier test left behind, so the keys found afterwards come from this
        // registration. The result is not checked, as the file need not exist.
        QFile::remove(ComRegistry::DefaultPath());
        ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    // The expectation only records a failed creation and lets the test go on, so callers assert
    // the returned pointer before they use it.
    ComPtr<IFerloObject> Create()
    {
        ComPtr<IFerloObject> control;
        EXPECT_EQ(CoCreateInstance(CLSID_FerloObject, nullptr, CLSCTX_INPROC_SERVER, IID_IFerloObject,
                                   control.AsOut()),
                  S_OK);
        return control;
    }

    static SIZEL Extent(IUnknown* control)
    {
        ComPtr<IOleObject> object;
        control->QueryInterface(IID_IOleObject, object.AsOut());
        // An extent of -1 means that nothing was written, which keeps a failed call apart from the
        // 0 by 0 of a control without a picture.
        SIZEL extent{-1, -1};
        if (object)
            object->GetExtent(DVASPECT_CONTENT, &extent);
        return extent;
    }

    // An inch is 2540 HIMETRIC units and dpi pixels. At 96 dpi, 6 pixels give 2540 * 6 / 96 =
    // 158.75, which MulDiv rounds to 159; the expected value has to round the same way as the
    // control's.
    static SIZEL HimetricOf(int cx, int cy)
    {
        const LogicalDpi dpi = ScreenLogicalDpi();
        return {MulDiv(2540, cx, dpi.x), MulDiv(2540, cy, dpi.y)};
    }

    QTemporaryDir m_dir;
};

// SetUp has already registered the library, so the test reads the keys back first, then
// unregisters and checks that the class can no longer be created.
TEST_F(FerloControlTest, RegistrationWritesTheControlsKeys)
{
    // The module path is compared as text, so symbolic links and relative parts have to be
    // resolved first.
    const QString module = QFileInfo(FerloPath()).canonicalFilePath();
    const RegistryKey root = ComRegistry().Read();
    // Each row holds a key path, a value name and the expected text; an empty name stands for the
    // key's default value.
    const struct
    {
        const char* key;
        const char* name;
        QString value;
    } rows[] = {
        {"AppID/{C83425F8-7067-4DED-BB16-395BFBCC7C46}", "", "Ferlo"},
        {"AppID/Ferlo.DLL", "AppID", "{C83425F8-7067-4DED-BB16-395BFBCC7C46}"},
        {"Ferlo.FerloObject.1", "", "FerloObject Class"},
        {"Ferlo.FerloObject.1/CLSID", "", "{12EE079E-BEA1-4950-8875-BBD40D37D3C8}"},
        {"Ferlo.FerloObject", "", "FerloObject Class"},
        {"Ferlo.FerloObject/CLSID", "", "{12EE079E-BEA1-4950-8875-BBD40D37D3C8}"},
        {"Ferlo.FerloObject/CurVer", "", "Ferlo.FerloObject.1"},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}", "", "FerloObject Class"},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}", "AppID", "{C83425F8-7067-4DED-BB16-395BFBCC7C46}"},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}/ProgID", "", "Ferlo.FerloObject.1"},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}/VersionIndependentProgID", "", "Ferlo.FerloObject"},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}/InprocServer32", "", module},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}/InprocServer32", "ThreadingModel", "Apartment"},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}/ToolboxBitmap32", "", module + ", 102"},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}/MiscStatus", "", "0"},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}/MiscStatus/1", "", "131473"},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}/TypeLib", "", "{7C92FA73-FE81-4BE3-9DF2-95D4B8E48239}"},
        {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}/Version", "", "1.0"},
        {"TypeLib/{7C92FA73-FE81-4BE3-9DF2-95D4B8E48239}/1.0", "", QString::fromUtf8("Ferlo 1.0 类型库")},
        {"Interface/{9E852AA7-B34C-4C0B-8911-50B1766736CF}/TypeLib", "Version", "1.0"},
    };
    for (const auto& row : rows) {
        const RegistryKey* key = root.Find(QString::fromUtf8(row.key));
        // A missing key ends the test here, because the next line reads through the pointer.
        ASSERT_NE(key, nullptr) << row.key;
        EXPECT_EQ(key->Value(QString::fromUtf8(row.name)).toString(), row.value) << row.key << " " << row.name;
    }
    // These keys carry their meaning by being present, so no value is compared.
    for (const char* bare : {"Programmable", "Control"})
        EXPECT_NE(root.Find(QStringLiteral("CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}/") + QString::fromUtf8(bare)),
                  nullptr)
            << bare;

    ASSERT_EQ(CallEntry("DllUnregisterServer"), S_OK);
    // Read again, so that the lookups below see the state after unregistering.
    const RegistryKey after = ComRegistry().Read();
    for (const char* gone : {"CLSID/{12EE079E-BEA1-4950-8875-BBD40D37D3C8}", "Ferlo.FerloObject",
                             "Ferlo.FerloObject.1", "AppID/Ferlo.DLL", "TypeLib/{7C92FA73-FE81-4BE3-9DF2-95D4B8E48239}"})
        EXPECT_EQ(after.Find(QString::fromUtf8(gone)), nullptr) << gone;
    ComPtr<IFerloObject> none;
    // With the class key gone there is no path to a server library, so creation has to fail with
    // this code even though the library file is still there.
    EXPECT_EQ(CoCreateInstance(CLSID_FerloObject, nullptr, CLSCTX_INPROC_SERVER, IID_IFerloObject, none.AsOut()),
              REGDB_E_CLASSNOTREG);
}

// Uses IDispatch for each method call, as a script host would: names are turned into ids, and
// arguments travel in variants. The extents are read through IOleObject, which shows that the
// calls changed the control itself.
TEST_F(FerloControlTest, CallsByDispatchIdReachTheControl)
{
    ComPtr<IFerloObject> control = Create();
    ASSERT_TRUE(control);
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(control->QueryInterface(IID_IDispatch, dispatch.AsOut()), S_OK);

    const struct
    {
        const char16_t* name;
        DISPID id;
    } names[] = {{u"test", 1}, {u"SetNewSize", 2}, {u"LoadImage", 3}, {u"SetPause", 4}, {u"DrawGIF", 5},
                 {u"IsAnimatedGIF", 6}};
    for (const auto& n : names) {
        // 0 is none of the expected ids, so a lookup that writes nothing fails the comparison.
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_IUnknown, &n.name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, n.id);
    }

    // Width and height differ, so swapped axes would show in the extent, and two frames are the
    // fewest that count as animated.
    const QString path = Write("anim.gif", BuildGif(6, 4, kTestPalette, {{0, 10}, {1, 20}}));
    const std::u16string wide = path.toStdU16String();
    VARIANT load[] = {MakeStringVariant(wide.c_str())};
    DISPPARAMS params{load, nullptr, 1, 0};
    ASSERT_EQ(dispatch->Invoke(DISPID_FERLO_LOADIMAGE, IID_IUnknown, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                               nullptr),
              S_OK);
    EXPECT_EQ(Extent(control.Get()).cx, HimetricOf(6, 4).cx) << "the control takes the picture's size";
    EXPECT_EQ(Extent(control.Get()).cy, HimetricOf(6, 4).cy);

    // 7 is neither of the two values the method writes, so an untouched variable cannot pass for
    // an answer.
    VARIANT_BOOL animated = 7;
    VARIANT place;
    // The method's output pointer is passed as an ordinary argument by reference, which is why the
    // call below counts one argument and gives no result variant.
    place.vt = VT_BOOL | VT_BYREF;
    place.byref = &animated;
    params = {&place, nullptr, 1, 0};
    ASSERT_EQ(dispatch->Invoke(DISPID_FERLO_ISANIMATEDGIF, IID_IUnknown, 0, DISPATCH_METHOD, &params, nullptr,
                               nullptr, nullptr),
              S_OK);
    EXPECT_EQ(animated, 1) << "1, not VARIANT_TRUE";

    // DISPPARAMS lists arguments from last to first, so the height 50 comes before the width 100.
    VARIANT size[] = {MakeLongVariant(50), MakeLongVariant(100)}; // SetNewSize(100, 50)
    params = {size, nullptr, 2, 0};
    ASSERT_EQ(dispatch->Invoke(DISPID_FERLO_SETNEWSIZE, IID_IUnknown, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                               nullptr),
              S_OK);
    EXPECT_EQ(Extent(control.Get()).cx, HimetricOf(100, 50).cx);
    EXPECT_EQ(Extent(control.Get()).cy, HimetricOf(100, 50).cy);

    // The empty argument list fits test, which takes none. It is used again below for an id one
    // past the last, and for SetPause, where the missing argument has to be reported and not
    // replaced by a default.
    params = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(dispatch->Invoke(DISPID_FERLO_TEST, IID_IUnknown, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(dispatch->Invoke(7, IID_IUnknown, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(dispatch->Invoke(DISPID_FERLO_SETPAUSE, IID_IUnknown, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                               nullptr),
              DISP_E_BADPARAMCOUNT);
}

// Pausing and DrawGIF have to succeed on a picture with a single frame too, so a container can
// call them without asking first whether the picture is animated.
TEST_F(FerloControlTest, StaticPictureDrawsStretchedAndNeverAnimates)
{
    ComPtr<IFerloObject> control = Create();
    ASSERT_TRUE(control);
    ASSERT_EQ(control->LoadImage(Write("still.gif", BuildGif(2, 2, kTestPalette, {{2, 10}})).toStdU16String().c_str()),
              S_OK);
    VARIANT_BOOL animated = 7;
    ASSERT_EQ(control->IsAnimatedGIF(&animated), S_OK);
    EXPECT_EQ(animated, 0);
    EXPECT_EQ(control->SetPause(VARIANT_TRUE), S_OK);
    EXPECT_EQ(control->DrawGIF(), S_OK);
    HRESULT hr = E_FAIL;
    // The bounds are 20 by 20 pixels, ten times the 2 by 2 picture each way. The point (12, 28) is
    // near their lower left corner, which an unstretched picture at (10, 10) would not reach, and
    // (5, 5) lies outside.
    const QImage shot = DrawnBy(control.Get(), QSize(40, 40), RECT{10, 10, 30, 30}, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(shot.pixel(12, 28), qRgb(0, 255, 0)) << "stretched over the bounds";
    EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 255, 255)) << "nothing outside them";

    CLSID clsid{};
    ComPtr<IOleObject> object;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, object.AsOut()), S_OK);
    ASSERT_EQ(object->GetUserClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_FerloObject);
}

// LoadImage returns S_OK even when there is no file. The failure shows only in the zero extent, in
// the answer 0 for animation and in the S_FALSE from drawing.
TEST_F(FerloControlTest, MissingFileLeavesAnEmptyControlThatDrawsNothing)
{
    ComPtr<IFerloObject> control = Create();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->LoadImage(m_dir.filePath("nothing.gif").toStdU16String().c_str()), S_OK);
    EXPECT_EQ(Extent(control.Get()).cx, 0);
    EXPECT_EQ(Extent(control.Get()).cy, 0);
    VARIANT_BOOL animated = 7;
    control->IsAnimatedGIF(&animated);
    EXPECT_EQ(animated, 0);
    HRESULT hr = E_FAIL;
    const QImage shot = DrawnBy(control.Get(), QSize(20, 20), RECT{0, 0, 20, 20}, &hr);
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(shot.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(control->LoadImage(nullptr), S_OK) << "a null name is a file that does not exist";
}

// The thread may be in either of its waits when the release comes: holding frame 1, or waiting for
// the run flag if the pause got in first. A stop has to end both.
TEST_F(FerloControlTest, DestroyingAPausedControlDoesNotWaitOutTheDelay)
{
    ComPtr<IFerloObject> control = Create();
    ASSERT_TRUE(control);
    // A minute per frame: the release below must not wait for it.
    const QString path = Write("slow.gif", BuildGif(2, 2, kTestPalette, {{0, 6000}, {1, 6000}}));
    ASSERT_EQ(control->LoadImage(path.toStdU16String().c_str()), S_OK);
    ASSERT_EQ(control->SetPause(VARIANT_TRUE), S_OK);
    const auto start = std::chrono::steady_clock::now();
    // Drops the test's only reference, so the control and its thread end within the measured time.
    control.Reset();
    // 6000 hundredths are 60 seconds, so a release that waited out one frame would overrun this
    // limit, while a slow machine still has ample room.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

// The frames shown follow the thread, through a clock the test turns.
class FerloFramesTest : public FerloControlTest
{
protected:
    // Leaves out the registration, since these tests construct the control directly.
    void SetUp() override {}

    // Construction by class id has no way to pass a clock, so the object is made with new. It
    // comes back with one reference, which the test gives up through Release.
    CFerloObject* Make()
    {
        auto* object = new CFerloObject(m_clock);
        object->AddRef();
        return object;
    }

    // The animator keeps a reference to its clock, so the clock must outlive the control's thread;
    // as a fixture member it lasts beyond the test body.
    FakeAnimationClock m_clock;
};

TEST_F(FerloFramesTest, DrawingShowsTheFrameTheThreadHasReached)
{
    CFerloObject* control = Make();
    const QString path = Write("rgb.gif", BuildGif(4, 4, kTestPalette, {{0, 10}, {1, 20}, {2, 30}}));
    ASSERT_EQ(control->LoadImage(path.toStdU16String().c_str()), S_OK);
    // The thread advances before its first wait, so the frames come in the order 1, 2, 0: blue,
    // green, red.
    const QRgb expected[] = {qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 0, 0)};
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Once request i + 1 is recorded, the index has been set and cannot move until Elapse, so
        // the drawing below reads a settled frame and not one in passing.
        ASSERT_TRUE(m_clock.WaitForRequests(i + 1));
        EXPECT_EQ(DrawnBy(static_cast<IFerloObject*>(control), QSize(8, 8), RECT{0, 0, 8, 8}).pixel(4, 4),
                  expected[i])
            << "step " << i;
        m_clock.Elapse();
    }
    // Three grants have been given, so the thread's fourth wait would never pass by itself; the
    // stop during destruction ends it.
    control->Release();
}

TEST_F(FerloFramesTest, PauseStopsTheSequenceAndResumeRestartsIt)
{
    CFerloObject* control = Make();
    ASSERT_EQ(control->LoadImage(
                  Write("abc.gif", BuildGif(2, 2, kTestPalette, {{0, 10}, {1, 10}, {2, 10}})).toStdU16String().c_str()),
              S_OK);
    ASSERT_TRUE(m_clock.WaitForRequests(1));
    // The pause has to come before the grant. In the other order the thread could move on to frame
    // 2 before the run flag is cleared.
    control->SetPause(VARIANT_TRUE);
    m_clock.Elapse();
    // That something does not happen can only be checked by letting real time pass; 200 ms is the
    // price of this check on each passing run.
    EXPECT_FALSE(m_clock.WaitForRequests(2, 200ms));
    EXPECT_EQ(control->FrameIndex(), 1u);
    control->SetPause(VARIANT_FALSE);
    // No further Elapse is needed: the first delay was granted during the pause, so resuming leads
    // straight to frame 2 and its wait.
    ASSERT_TRUE(m_clock.WaitForRequests(2));
    EXPECT_EQ(control->FrameIndex(), 2u);
    control->Release();
}

TEST_F(FerloFramesTest, ASecondLoadStopsTheOldThreadFirst)
{
    CFerloObject* control = Make();
    const QString animated = Write("two.gif", BuildGif(2, 2, kTestPalette, {{0, 10}, {1, 10}}));
    ASSERT_EQ(control->LoadImage(animated.toStdU16String().c_str()), S_OK);
    // Makes sure that the old thread is inside a wait when the next load has to stop it.
    ASSERT_TRUE(m_clock.WaitForRequests(1));
    ASSERT_EQ(control->LoadImage(Write("one.gif", BuildGif(3, 3, kTestPalette, {{3, 10}})).toStdU16String().c_str()),
              S_OK);
    EXPECT_FALSE(control->HasAnimationThread());
    // The old thread had reached frame 1, so 0 shows that its index did not carry over to the new
    // picture.
    EXPECT_EQ(control->FrameIndex(), 0u);
    ASSERT_EQ(control->LoadImage(animated.toStdU16String().c_str()), S_OK);
    EXPECT_TRUE(control->HasAnimationThread());
    // The clock counts requests across threads. The first picture made one and the still picture
    // none, so the new thread's first wait is request 2.
    ASSERT_TRUE(m_clock.WaitForRequests(2)) << "the new picture runs its own thread";
    control->Release();
}

} // namespace
