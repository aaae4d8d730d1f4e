// The top bar's layout menu: the local window takes the mode at once; the
// chairman also tells the others, through the item their product follows.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"

namespace {

struct LayoutModeRelay
{
    int productType;
    LayoutFollowers followers;
};

// Product 0 follows the chairman while chairman control is on; product 1
// follows while the chairman's follow-layout is on. The two are independent.
constexpr LayoutModeRelay kRelays[] = {
    {0, LayoutFollowers::ChairmanControl},
    {1, LayoutFollowers::FollowLayout},
};

} // namespace

void CMeetingMainDlg::OnLayoutModeCommand(int mode)
{
    if (mode == m_Session.m_nLayoutMode)
        return;
    m_Session.m_nLayoutMode = mode;
    Layout();
    if (!m_Session.IsLocalChairman())
        return;
    for (const LayoutModeRelay& relay : kRelays) {
        const bool following = relay.productType == 0 ? m_Session.m_nChairmanMode == 1 : m_Session.m_bFollowLayout;
        if (following && theApp.m_nProductType == relay.productType)
            m_Door.PublishLayoutMode(mode, relay.followers);
    }
}
