// The file-transfer panel control as a container meets it: registered by its
// library into the test's own per-user folder, created by class id, set
// through its interface and by dispatch id, and drawn, probed pixel by pixel.
#include "ComCreate.h"
#include "ComPtr.h"
#include "ControlTestSupport.h"
#include "FileTypeIcon.h"
#include "IQorvPardoe.h"
#include "OleInterfaces.h"
#include "QueryInterfaceTable.h"
#include "TransferPanelPainter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The alpha byte is set because pixel() reports an opaque colour for an RGB32 image.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
// Written out again instead of taken from kBarColour, so a change of the painter's colour shows up
// as a failure.
const QRgb kGreen = qRgb(95, 255, 63);

QString PardoePath()
{
    return BuiltServerPath(QStringLiteral("libPardoe.so"));
}

// Calls one of the library's exported functions by name and returns its HRESULT.
HRESULT CallEntry(const char* name)
{
    return CallServerEntry(PardoePath(), name);
}

std::u16string Wide(const QString& text)
{
    return text.toStdU16String();
}

// A windowless container's site: counts repaint requests.
class CountingSite final : public IOleClientSite, public IOleInPlaceSite
{
public:
    // Both bases lead to IUnknown, so the table settles on the IOleClientSite one; a query for
    // IUnknown must give the same pointer each time.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        static constexpr QueryInterfaceEntry kTable[] = {
            InterfaceEntry<CountingSite, IOleClientSite>(IID_IUnknown),
            InterfaceEntry<CountingSite, IOleClientSite>(IID_IOleClientSite),
            InterfaceEntry<CountingSite, IOleInPlaceSite>(IID_IOleInPlaceSite),
        };
        return QueryInterfaceFromTable(this, kTable, riid, ppv);
    }
    // The site is a local variable of the test, so the counts are fixed and no release deletes it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnPosRectChange(const RECT*) override { return S_OK; }
    HRESULT InvalidateRect(const RECT*, bool) override
    {
        ++invalidations;
        return S_OK;
    }
    // Grows by one for each repaint request, whatever rectangle it names.
    int invalidations = 0;
};

class PardoeControlTest : public testing::Test
{
protected:
    // Runs once before the first test of the suite; widgets and font metrics need an application
    // object.
    static void SetUpTestSuite() { EnsureControlTestApplication(); }

    // Removes what an earlier test left in the registry file, then registers the class, and only
    // then creates the panel, since creation by class id needs the registration. A failed
    // assertion here keeps the test body from running.
    void SetUp() override
    {
        QFile::remove(ComRegistry::DefaultPath());
        ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_QorvPardoe, nullptr, CLSCTX_INPROC_SERVER, IID_IQorvPardoe,
                                   m_panel.AsOut()),
                  S_OK);
    }

    // The panel drawn into (left, top, left + width, top + 80) of a grey canvas.
    QImage Draw(int left = 7, int top = 5, int width = 200)
    {
        // Leaves 10 grey pixels to the right and below, so that paint outside the bounds can be
        // told from the panel's white.
        QImage canvas(left + width + 10, top + 90, QImage::Format_RGB32);
        canvas.fill(Qt::gray);
        ComPtr<IViewObject> view;
        EXPECT_EQ(m_panel->QueryInterface(IID_IViewObject, view.AsOut()), S_OK);
        QPainter painter(&canvas);
        const RECT bounds{left, top, left + width, top + 80};
        EXPECT_EQ(view->Draw(DVASPECT_CONTENT, &painter, &bounds), S_OK);
        // Finishes painting before the image is handed back; otherwise the painter would still be
        // active on it at the return.
        painter.end();
        return canvas;
    }

    // Made anew for each test, so the values start at the defaults of TransferPanelState.
    ComPtr<IQorvPardoe> m_panel;
};

// Reads back what DllRegisterServer wrote, row by row, then checks that DllUnregisterServer takes
// the class key away.
TEST_F(PardoeControlTest, RegistrationWritesTheControlsKeysAndVerbs)
{
    // The registered path has its symbolic links resolved, so the expected one must be canonical
    // too.
    const QString module = QFileInfo(PardoePath()).canonicalFilePath();
    const RegistryKey root = ComRegistry().Read();
    const QString clsid = QStringLiteral("CLSID/{A6B65712-1A18-412D-9E5F-344B3D6CDAD8}");
    // An empty name stands for the key's default value. The MiscStatus number is the sum of the
    // five flags: 1 + 16 + 128 + 256 + 131072 = 131473.
    const struct
    {
        QString key;
        const char* name;
        QString value;
    } rows[] = {
        {"AppID/{26C3776F-682E-4EF2-945B-CBD81DBD9ED2}", "", "Pardoe"},
        {"AppID/Pardoe.DLL", "AppID", "{26C3776F-682E-4EF2-945B-CBD81DBD9ED2}"},
        {"Pardoe.QorvPardoe.1", "", "QorvPardoe Class"},
        {"Pardoe.QorvPardoe/CurVer", "", "Pardoe.QorvPardoe.1"},
        {"Pardoe.QorvPardoe/CLSID", "", "{A6B65712-1A18-412D-9E5F-344B3D6CDAD8}"},
        {clsid, "", "QorvPardoe Class"},
        {clsid + "/InprocServer32", "", module},
        {clsid + "/InprocServer32", "ThreadingModel", "Apartment"},
        {clsid + "/MiscStatus/1", "", "131473"},
        {clsid + "/TypeLib", "", "{E043CAF1-2DC4-4202-938F-6F08D13BD75B}"},
        {clsid + "/Version", "", "1.0"},
        {clsid + "/Verb/0", "", "&test1,0,2"},
        {clsid + "/Verb/1", "", "&test2,0,2"},
        {"TypeLib/{E043CAF1-2DC4-4202-938F-6F08D13BD75B}/1.0", "", QString::fromUtf8("Pardoe 1.0 类型库")},
    };
    for (const auto& row : rows) {
        const RegistryKey* key = root.Find(row.key);
        // Stops the test on a missing key, because the next line dereferences the pointer.
        ASSERT_NE(key, nullptr) << qPrintable(row.key);
        EXPECT_EQ(key->Value(QString::fromUtf8(row.name)).toString(), row.value) << qPrintable(row.key);
    }
    // The panel is let go before its class is unregistered.
    m_panel.Reset();
    ASSERT_EQ(CallEntry("DllUnregisterServer"), S_OK);
    EXPECT_EQ(ComRegistry().Read().Find(clsid), nullptr);
}

// Checks that each name leads to its id, then calls by id and looks at conversions, refusals and
// the returned value.
TEST_F(PardoeControlTest, CallsByDispatchIdSetAndReadTheValues)
{
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(m_panel->QueryInterface(IID_IDispatch, dispatch.AsOut()), S_OK);
    // In id order: the name for id n stands at n - 1.
    const char16_t* names[] = {u"SetPanelSize", u"SetProgress", u"SetCaption", u"SetFileName", u"SetFileSize",
                               u"SetFileProgressSize", u"SetStatus", u"SetFileNameStr", u"GetStatus"};
    for (DISPID expected = 1; expected <= 9; ++expected) {
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_IUnknown, &names[expected - 1], 1, 0, &id), S_OK);
        EXPECT_EQ(id, expected);
    }
    // Invoke takes arguments last first, so callers list them that way. The vector is a parameter
    // of the lambda and so outlives the call that points into it.
    auto call = [&](DISPID id, std::vector<VARIANT> reversed, VARIANT* result = nullptr) {
        DISPPARAMS params{reversed.data(), nullptr, static_cast<unsigned>(reversed.size()), 0};
        return dispatch->Invoke(id, IID_IUnknown, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
    };
    EXPECT_EQ(call(DISPID_PARDOE_SETSTATUS, {MakeLongVariant(6)}), S_OK);
    VARIANT status;
    ASSERT_EQ(call(DISPID_PARDOE_GETSTATUS, {}, &status), S_OK);
    EXPECT_EQ(status.vt, VT_UI4);
    EXPECT_EQ(status.ulVal, 6u) << "a status outside 0..5 is kept";
    // 5 << 32 is 21474836480, too big for 32 bits, so success shows that the size is taken as a
    // 64-bit value.
    EXPECT_EQ(call(DISPID_PARDOE_SETFILESIZE, {MakeInt64Variant(std::int64_t(5) << 32)}), S_OK);
    // A 32-bit variant is widened for a 64-bit parameter.
    EXPECT_EQ(call(DISPID_PARDOE_SETFILEPROGRESSSIZE, {MakeLongVariant(4)}), S_OK);
    EXPECT_EQ(call(DISPID_PARDOE_SETPROGRESS, {MakeInt64Variant(std::int64_t(5) << 32)}), DISP_E_TYPEMISMATCH)
        << "a progress that does not fit a long is refused";
    EXPECT_EQ(call(DISPID_PARDOE_SETFILENAMESTR, {MakeStringVariant(u"report.pdf")}), S_OK);
    // Reversed order: the height 80 comes first, the width 200 second.
    EXPECT_EQ(call(DISPID_PARDOE_SETPANELSIZE, {MakeLongVariant(80), MakeLongVariant(200)}), S_OK);

    ComPtr<IOleObject> object;
    ASSERT_EQ(m_panel->QueryInterface(IID_IOleObject, object.AsOut()), S_OK);
    SIZEL extent;
    ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // Only the proportion is compared, not a size in units; swapped arguments would make the
    // height the larger one.
    EXPECT_GT(extent.cx, extent.cy) << "200 by 80 pixels";
}

// Probes four pixels for each status and progress. In panel coordinates the frame covers x 10 to
// 189 and y 56 to 71, and the inner bar x 11 to 188 and y 57 to 70.
TEST_F(PardoeControlTest, TheBarFollowsStatusAndProgress)
{
    // A corner away from the origin reveals drawing code that forgets to add the bounds' left or
    // top.
    const int L = 7, T = 5; // the bounds' corner; every probe is relative to it
    // At 50% the fill is 178 * 0.5 = 89 pixels wide, so x 99 is the last green one and 100 is
    // white. 150 is clamped to 100 and fills up to 188; -20 becomes 0 and fills nothing.
    const struct
    {
        const char* what;
        std::int32_t status;
        std::int32_t progress;
        struct Probe
        {
            int x, y;
            QRgb colour;
        } probes[4];
    } cases[] = {
        {"sending, half", 1, 50, {{10, 56, kBlack}, {11, 64, kGreen}, {99, 64, kGreen}, {100, 64, kWhite}}},
        {"receiving, none", 4, 0, {{189, 71, kBlack}, {11, 64, kWhite}, {188, 57, kWhite}, {10, 70, kBlack}}},
        {"receiving, all", 4, 100, {{188, 64, kGreen}, {189, 64, kBlack}, {11, 70, kGreen}, {100, 72, kWhite}}},
        {"above 100 is 100", 1, 150, {{188, 64, kGreen}, {189, 64, kBlack}, {190, 64, kWhite}, {11, 57, kGreen}}},
        {"below 0 is 0", 1, -20, {{11, 64, kWhite}, {10, 64, kBlack}, {9, 64, kWhite}, {50, 64, kWhite}}},
        {"waiting to send", 0, 50, {{10, 56, kWhite}, {20, 64, kWhite}, {189, 71, kWhite}, {0, 0, kWhite}}},
        {"sent", 2, 50, {{10, 56, kWhite}, {20, 64, kWhite}, {189, 71, kWhite}, {199, 79, kWhite}}},
        {"received", 5, 50, {{10, 56, kWhite}, {20, 64, kWhite}, {189, 71, kWhite}, {199, 0, kWhite}}},
        {"unknown status", 6, 50, {{10, 56, kWhite}, {20, 64, kWhite}, {189, 71, kWhite}, {0, 79, kWhite}}},
    };
    // The default caption would be drawn over the bar and could colour a probed pixel; the name
    // line is already empty.
    m_panel->SetCaption(u"");
    for (const auto& c : cases) {
        m_panel->SetStatus(c.status);
        m_panel->SetProgress(c.progress);
        const QImage shot = Draw(L, T);
        for (const auto& probe : c.probes)
            EXPECT_EQ(shot.pixel(L + probe.x, T + probe.y), probe.colour)
                << c.what << " at " << probe.x << "," << probe.y;
        // This pixel lies just left of the bounds at the height of the bar and must still be the
        // canvas grey.
        EXPECT_NE(shot.pixel(L - 1, T + 64), kWhite) << c.what << ": nothing outside the bounds";
    }
}

// Draws a panel on which no setter was called: status 0, so no bar, file name a.rar and the
// caption "caption".
TEST_F(PardoeControlTest, ANewPanelDrawsTheRarIconAndTheCaptionWithoutABar)
{
    // Asked first, so that a machine without the icon fails here with the cause named instead of
    // at the pixel count below.
    ASSERT_FALSE(FileTypeIcon::ForFileName(QStringLiteral("a.rar")).isNull())
        << "the icon theme (adwaita-icon-theme) has an icon for the type";
    const QImage shot = Draw(0, 0, 200);
    const QRect icon = TransferPanelPainter::IconRect(QRect(0, 0, 200, 80));
    // (200 - 32) / 2 = 84 from the left, and 4 from the top.
    EXPECT_EQ(icon, QRect(84, 4, 32, 32));
    int inked = 0;
    // bottom() and right() are the last pixels inside the rectangle, hence the <=.
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x)
            inked += shot.pixel(x, y) != kWhite;
    EXPECT_GT(inked, 50) << "the icon is drawn";
    int captionInk = 0;
    // The area the bar would take; only dark pixels count, so faint edges of smoothed letters are
    // left out.
    for (int y = 56; y < 72; ++y)
        for (int x = 10; x < 190; ++x)
            captionInk += qGray(shot.pixel(x, y)) < 128;
    EXPECT_GT(captionInk, 5) << "\"caption\" over the place of the bar";
    EXPECT_EQ(shot.pixel(10, 56), kWhite) << "no frame";
    // Row 40 lies below the icon, which ends at 35, and above the caption, which starts at 56, so
    // only a name text could mark it.
    for (int x = 0; x < 200; ++x)
        ASSERT_EQ(shot.pixel(x, 40), kWhite) << "an empty name line, at " << x;
}

// Tests DrawnText directly, without drawing: first the ellipsis, then the cut, then an ampersand.
TEST_F(PardoeControlTest, LongTextsEndWithAnEllipsisAndAreCutForDrawingOnly)
{
    const QFontMetrics metrics(QApplication::font());
    // 84 characters, far too many for the 120 pixels allowed below.
    const QString longName = QString(80, QLatin1Char('n')) + QStringLiteral(".txt");
    const QString drawn = TransferPanelPainter::DrawnText(metrics, longName, 120);
    EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << qPrintable(drawn);
    EXPECT_LE(metrics.horizontalAdvance(drawn), 120);
    const QString huge(600, QLatin1Char('i'));
    // The width of 1048576 pixels rules out an ellipsis, so the length shows the cut at 511 alone.
    EXPECT_EQ(TransferPanelPainter::DrawnText(metrics, huge, 1 << 20).size(), 511);
    EXPECT_EQ(TransferPanelPainter::DrawnText(metrics, QStringLiteral("a&b"), 1000), QStringLiteral("a&b"));
}

// Activates the same panel twice, first without a window, where requests reach the site, then in a
// window, where the result is read from the screen content.
TEST_F(PardoeControlTest, ChangesAskTheContainerToRepaint)
{
    ComPtr<IOleObject> object;
    ASSERT_EQ(m_panel->QueryInterface(IID_IOleObject, object.AsOut()), S_OK);
    // Declared after the object pointer and so destroyed before it; the control must therefore be
    // told to drop the site at the end.
    CountingSite site;
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, &site, nullptr, nullptr), S_OK) << "windowless";
    m_panel->SetProgress(10);
    m_panel->SetCaption(u"x");
    m_panel->SetFileSize(3);
    // One request for each of the three setters, the file size included although it is not drawn;
    // activation itself adds none.
    EXPECT_EQ(site.invalidations, 3);

    QWidget container;
    container.resize(260, 120);
    // 200 by 80 pixels at (20, 10), so a panel coordinate is found in the grab by adding that
    // corner.
    const RECT position{20, 10, 220, 90};
    ASSERT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, &position), S_OK) << "windowed";
    m_panel->SetCaption(u"");
    m_panel->SetStatus(1);
    m_panel->SetProgress(50);
    // Grabbing the container renders its child widgets too, and so the panel's own window.
    const QImage shot = container.grab().toImage();
    EXPECT_EQ(shot.pixel(20 + 10, 10 + 56), kBlack);
    // x 50 is well inside the half fill, which ends at 99.
    EXPECT_EQ(shot.pixel(20 + 50, 10 + 64), kGreen);
    // Both calls come before the end of the scope, where the container and the site are destroyed
    // ahead of the object.
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
}

} // namespace
