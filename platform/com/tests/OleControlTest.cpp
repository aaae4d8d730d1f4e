/*
 * Drives an OleControl through its OLE interfaces the way a container would, with a red test
 * control on one side and a recording site on the other. Calls go in through DoVerb, SetClientSite
 * and Draw; results are read from the site's records, the child widget's geometry or rendered
 * pixels. Both windowless and windowed activation are covered. The test objects live on the stack,
 * so their reference counts are kept but never delete anything, and a site has to be detached
 * before it goes out of scope.
 */
#include "ControlTestSupport.h"
#include "Himetric.h"
#include "OleControl.h"
#include "QueryInterfaceTable.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

constexpr CLSID CLSID_Square{0x1F00D001, 0x2222, 0x4333, {0x84, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x77}};

// A control that fills its bounds with one colour and counts its paints.
class SquareControl final : public OleControl
{
public:
    explicit SquareControl(bool windowOnly) : OleControl(CLSID_Square, 131473, windowOnly) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown is answered through the IOleObject base. COM identity requires the same pointer
        // for each IUnknown query, so this entry must keep naming one fixed base.
        static constexpr QueryInterfaceEntry kTable[] = {
            InterfaceEntry<SquareControl, IOleObject>(IID_IUnknown),
            InterfaceEntry<SquareControl, IOleObject>(IID_IOleObject),
            InterfaceEntry<SquareControl, IViewObject>(IID_IViewObject),
        };
        return QueryInterfaceFromTable(this, kTable, riid, ppv);
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override { return --m_refs; } // on the test's stack

    HRESULT OnDraw(QPainter& painter, const QRect& bounds) override
    {
        ++paints;
        painter.fillRect(bounds, Qt::red);
        return S_OK;
    }

    using OleControl::FireViewChange;
    using OleControl::SetControlSize;
    int paints = 0;

private:
    // Starts at 1 for the test's own reference, so balanced calls never bring the count to zero.
    std::atomic<ULONG> m_refs{1};
};

// A container's site that records what the object reports.
class RecordingSite final : public IOleClientSite, public IOleInPlaceSite
{
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        static constexpr QueryInterfaceEntry kTable[] = {
            InterfaceEntry<RecordingSite, IOleClientSite>(IID_IUnknown),
            InterfaceEntry<RecordingSite, IOleClientSite>(IID_IOleClientSite),
            InterfaceEntry<RecordingSite, IOleInPlaceSite>(IID_IOleInPlaceSite),
        };
        return QueryInterfaceFromTable(this, kTable, riid, ppv);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnPosRectChange(const RECT* position) override
    {
        // Stores the rectangle by value, so the record stays valid after the caller's RECT is
        // gone.
        positions.push_back(*position);
        return S_OK;
    }
    HRESULT InvalidateRect(const RECT*, bool) override
    {
        ++invalidations;
        return S_OK;
    }

    // Public so that a test can check that the control gave its reference back: the count must
    // return to 1.
    std::atomic<ULONG> refs{1};
    std::vector<RECT> positions;
    int invalidations = 0;
};

class OleControlTest : public testing::Test
{
protected:
    void SetUp() override { EnsureControlTestApplication(); }
};

TEST_F(OleControlTest, SizeInPixelsBecomesAHimetricExtentAndAPositionReportedToTheSite)
{
    SquareControl control(false);
    RecordingSite site;
    ASSERT_EQ(control.SetClientSite(&site), S_OK);
    // A 1 by 1 rectangle fixes only the top left corner. SetControlSize(100, 50) must then report
    // right = 30 + 100 = 130 and bottom = 40 + 50 = 90.
    const RECT start{30, 40, 31, 41};
    ASSERT_EQ(control.DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, &start), S_OK);
    control.SetControlSize(100, 50);

    const LogicalDpi dpi = ScreenLogicalDpi();
    SIZEL extent;
    ASSERT_EQ(control.GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // The expected extent is computed from the screen's own DPI because it varies between
    // machines. At 96 DPI the 100 by 50 pixels become 2646 by 1323.
    EXPECT_EQ(extent.cx, MulDiv(2540, 100, dpi.x));
    EXPECT_EQ(extent.cy, MulDiv(2540, 50, dpi.y));
    ASSERT_EQ(site.positions.size(), 1u);
    EXPECT_EQ(site.positions[0].left, 30);
    EXPECT_EQ(site.positions[0].top, 40);
    EXPECT_EQ(site.positions[0].right, 130);
    EXPECT_EQ(site.positions[0].bottom, 90);
    EXPECT_EQ(control.GetExtent(2, &extent), DV_E_DVASPECT) << "only the content aspect has an extent";
    // The site is declared after the control and is therefore destroyed first, so the control has
    // to let go of it here.
    control.SetClientSite(nullptr);
    EXPECT_EQ(site.refs.load(), 1u) << "the site's reference goes with it";
}

TEST_F(OleControlTest, IdentityAndMiscStatusComeFromTheControl)
{
    SquareControl control(false);
    CLSID clsid{};
    ASSERT_EQ(control.GetUserClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Square);
    DWORD status = 0;
    ASSERT_EQ(control.GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 131473u);
    EXPECT_EQ(control.DoVerb(7, nullptr, nullptr, nullptr), OLEOBJ_E_INVALIDVERB);
}

TEST_F(OleControlTest, WindowedActivationMakesAChildWidgetThatPaintsThroughTheControl)
{
    QWidget container;
    container.resize(300, 200);
    SquareControl control(true);
    // The same verb with a null parent succeeds for the windowless controls in the other tests;
    // only the windowOnly flag makes it fail here.
    EXPECT_EQ(control.DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, nullptr), OLE_E_NOT_INPLACEACTIVE)
        << "a windowed-only control needs a parent";
    // RECT holds exclusive right and bottom edges, so 10, 20, 60, 50 means a widget 50 wide and 30
    // high.
    const RECT position{10, 20, 60, 50};
    ASSERT_EQ(control.DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, &position), S_OK);
    QWidget* window = control.ControlWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &container);
    EXPECT_EQ(window->geometry(), QRect(10, 20, 50, 30));

    control.SetControlSize(80, 40);
    EXPECT_EQ(window->geometry(), QRect(10, 20, 80, 40)) << "the window follows the size";

    const QImage shot = container.grab().toImage();
    // The widget now covers x 10 to 89 and y 20 to 59: (15, 25) lies inside it, while (5, 5) shows
    // the bare container.
    EXPECT_EQ(shot.pixelColor(15, 25), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_GT(control.paints, 0);

    control.Close(OLECLOSE_NOSAVE);
    EXPECT_EQ(control.ControlWindow(), nullptr);
    EXPECT_TRUE(container.findChildren<QWidget*>().isEmpty()) << "closing removes the window";
}

TEST_F(OleControlTest, ViewChangeGoesToTheWindowlessSiteOnlyWhileActive)
{
    SquareControl control(false);
    RecordingSite site;
    control.SetClientSite(&site);
    control.FireViewChange();
    EXPECT_EQ(site.invalidations, 0) << "not active yet";
    ASSERT_EQ(control.DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, nullptr), S_OK);
    control.FireViewChange();
    EXPECT_EQ(site.invalidations, 1);

    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Draw is given a 10 by 10 area of a larger canvas, so the white pixel at (20, 20) shows that
    // the control kept to its bounds.
    const RECT bounds{5, 5, 15, 15};
    EXPECT_EQ(control.Draw(DVASPECT_CONTENT, &painter, &bounds), S_OK);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(20, 20), QColor(Qt::white));
    control.SetClientSite(nullptr);
}

} // namespace
