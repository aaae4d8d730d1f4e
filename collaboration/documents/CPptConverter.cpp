#include "CPptConverter.h"

#include <memory>

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<CPptConverter> g_instance;

// A failed message that never reached its window frees its record.
void ReleaseRecord(WPARAM, LPARAM lParam)
{
    delete reinterpret_cast<AMFVariant*>(lParam);
}

} // namespace

CPptConverter* CPptConverter::GetInstance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_unique<CPptConverter>();
    return g_instance.get();
}

void CPptConverter::DestroyInstance()
{
    std::lock_guard lock(g_instanceMutex);
    g_instance.reset();
}

void CPptConverter::SetNotifyWindow(HWND window)
{
    std::lock_guard lock(m_mutex);
    m_notify = window;
}

bool CPptConverter::AddJob(int jobId, const QString& path, const AMFVariant& fields)
{
    QObject* window = nullptr;
    {
        std::lock_guard lock(m_mutex);
        window = m_notify.data();
    }
    if (!window)
        return false;
    auto record = std::make_unique<AMFVariant>(AMFVariant::MakeObject());
    (*record)["path"] = AMFVariant(path.toStdString());
    (*record)["fields"] = fields;
    if (!PostMessage(window, WM_PPT_CONVERT_FAILED, static_cast<WPARAM>(jobId), reinterpret_cast<LPARAM>(record.get()),
            &ReleaseRecord))
        return false;
    record.release();
    return true;
}
