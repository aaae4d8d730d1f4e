// Server invokes, dispatched by function name on the UI thread. The window
// works on its own copy of the invoke: the client's is valid only during the
// hand-over.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "InvokeTable.h"

namespace {

using D = CMeetingMainDlg;

constexpr InvokeRow<D> kInvokes[] = {
    {"ClientFunc_DocsAll", &D::OnDocsAll},
};

} // namespace

void CMeetingMainDlg::HandleServerInvoke(const AMFVariant& invoke)
{
    const AMFVariant copy = invoke;
    const std::string name = copy["invoke"]["functionName"].AsString();
    DispatchInvoke<D>(*this, kInvokes, name, copy["invoke"]["parameters"]);
}

void CMeetingMainDlg::OnDocsAll(const AMFVariant&)
{
}
