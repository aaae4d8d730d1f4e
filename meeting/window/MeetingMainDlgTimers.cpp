// The window's timers. The heartbeat keeps the media server from dropping
// the connection (it closes one that is silent for three periods).

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"

void CMeetingMainDlg::OnTimer(int id)
{
    if (id == TIMER_HEARTBEAT) {
        if (CRtmpClient* client = theApp.GetRtmpClient()) {
            AMFVariant parameters;
            parameters[0u] = AMFVariant();
            client->Call("ServerFunc_Heart", parameters);
        }
        return;
    }
    CDialogBase::OnTimer(id);
}
