// Hostile server invokes through the meeting window's dispatch, as the media
// client hands them over: the first byte picks one of the recognised names (or
// an unknown one), the rest is the AMF0 parameter sequence after the null.
// An offscreen window with the recording media client; message boxes answer
// at once. Participants added by an input are sent away before the next.

#include "CMeetingApp.h"
#include "CMeetingMainDlg.h"
#include "CParticipant.h"
#include "CParticipantManager.h"
#include "MediaClientRecorder.h"
#include "MessageBox.h"
#include "ServerInvokeTable.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

MediaClientRecorder* g_client = nullptr;
CMeetingMainDlg* g_window = nullptr;

CRtmpClient* Client()
{
    return g_client;
}

AMFVariant Invoke(const std::string& name, const AMFVariant& parameters)
{
    AMFVariant invoke = AMFVariant::MakeObject();
    invoke["invoke"]["functionName"] = name;
    invoke["invoke"]["parameters"] = parameters;
    return invoke;
}

} // namespace

// Leak checks stay off: web-service requests a handler starts finish on
// worker threads after the input, and Qt keeps font caches for the process;
// neither is a per-input leak. The RSS limit still bounds growth.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept for the life of the process: destroyed among the statics at exit,
    // it would clean up Qt's per-thread data after the thread storage that
    // holds it was gone (a crash inside QtGui after the last input).
    new QApplication(*argc, *argv);
    g_client = new MediaClientRecorder();
    theApp.m_pfnGetRtmpClient = &Client;
    SetMessageBoxHandler([](QWidget*, const QString&, const QString&, unsigned) { return IDOK; });
    // No meeting address: the window stays as the join leaves it; only its
    // invoke handlers run.
    g_window = new CMeetingMainDlg();
    g_window->Create(nullptr, false);
    g_window->m_Session.m_onBusItem = nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t pick = data[0] % (kServerInvokeNames.size() + 1);
    const std::string name =
        pick < kServerInvokeNames.size() ? std::string(kServerInvokeNames[pick]) : std::string("ClientFunc_ring");
    std::vector<AMFVariant> values;
    if (!AMFVariant::DecodeAMF0Sequence(data + 1, size - 1, values))
        return 0;
    AMFVariant parameters = AMFVariant::MakeArray();
    parameters.PushToArray(AMFVariant());
    for (const AMFVariant& value : values)
        parameters.PushToArray(value);
    const AMFVariant invoke = Invoke(name, parameters);
    // Compared as bytes: a NaN never equals itself.
    const std::string sent = invoke.Serialize();
    g_window->HandleServerInvoke(invoke);
    // The handler works on its copy.
    if (invoke.Serialize() != sent)
        __builtin_trap();
    // Boxes and other work the handlers left for after the hand-over.
    QCoreApplication::processEvents();

    CParticipantManager* table = CParticipantManager::GetInstance();
    // No participant ever stands under id 0 but the local one before its presence.
    if (const CParticipant* zero = table->FindUser(0); zero && !zero->IsLocal())
        __builtin_trap();
    for (uint32_t id : table->GetRemoteUserIDs()) {
        AMFVariant out = AMFVariant::MakeArray();
        out.PushToArray(AMFVariant());
        out.PushToArray(AMFVariant(id));
        g_window->HandleServerInvoke(Invoke("ClientFunc_UserOut", out));
    }
    g_client->ClearCalls();
    return 0;
}
