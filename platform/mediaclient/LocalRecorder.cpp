#include "LocalRecorder.h"

#include "IRecordDevice.h"
#include "RecordingSound.h"

#include "AudioFormat.h"

// Before the X headers, whose macros Qt's names would meet.
#include <QString>

#include "MonitorList.h"
#include "XScreenConnection.h"

#include <dlfcn.h>

#include <chrono>
#include <vector>

namespace {

// libWistan.so beside this library, beside the program's bin, or by the
// loader's search; as libMorrel.so is found.
IRecordDevice* OpenWistan()
{
    std::vector<std::string> candidates;
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&OpenWistan), &info) != 0 && info.dli_fname != nullptr) {
        std::string dir = info.dli_fname;
        dir = dir.substr(0, dir.find_last_of('/') + 1);
        candidates.push_back(dir + "libWistan.so");
        candidates.push_back(dir + "../bin/libWistan.so");
    }
    candidates.push_back("libWistan.so");
    for (const std::string& path : candidates) {
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) continue;
        using Create = IRecordDevice* (*)();
        auto create = reinterpret_cast<Create>(dlsym(library, "CreateRecordDevice"));
        if (create != nullptr) return create();
    }
    return nullptr;
}

std::wstring Wide(const std::string& utf8) { return QString::fromStdString(utf8).toStdWString(); }

} // namespace

LocalRecorder::~LocalRecorder() { Stop(); }

bool LocalRecorder::Start(int fluency, int clarity, const std::string& folder, const std::string& name,
                          std::shared_ptr<RecordingSound> sound)
{
    std::lock_guard lock(m_mutex);
    if (m_recording) return false;
    if (fluency < 1 || fluency > 100 || clarity < 1 || clarity > 12 || folder.empty() || name.empty() ||
        name.find('/') != std::string::npos)
        return false;
    if (m_device == nullptr) m_device = OpenWistan();
    if (m_device == nullptr) return false;
    MonitorInfo primary;
    {
        XScreenConnection screen;
        if (!screen.Open()) return false;
        primary = MonitorList::Primary(MonitorList::Read(screen.Dpy()));
    }
    if (primary.width <= 0 || primary.height <= 0) return false;
    // The recorder's rectangle is the monitor's own, from its origin.
    m_recording = m_device->StartScreenRecord(0, 0, primary.width, primary.height, fluency, clarity, 0, Wide(folder),
                                              Wide(name), nullptr, sound != nullptr) == 0;
    if (m_recording && sound) {
        m_sound = std::move(sound);
        m_sound->Start();
        m_soundStopping = false;
        m_soundThread = std::thread([this] { PushSound(); });
    }
    return m_recording;
}

void LocalRecorder::Stop()
{
    std::lock_guard lock(m_mutex);
    if (!m_recording) return;
    StopSound(); // the last sound is in before the file is finished
    m_device->StopRecord();
    m_recording = false;
}

bool LocalRecorder::IsRecording()
{
    std::lock_guard lock(m_mutex);
    return m_recording;
}

void LocalRecorder::PushSound()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::milliseconds(AudioFormat::kFrameMs);
    int16_t frame[AudioFormat::kFrameSamples];
    auto next = Clock::now();
    for (;;) {
        {
            std::unique_lock lock(m_soundMutex);
            if (m_soundWake.wait_until(lock, next, [this] { return m_soundStopping; })) return;
        }
        next += kFrame;
        // Behind (a busy machine): the frames missed are pushed at once, as
        // the pictures' time goes on with the clock; a stall beyond reason
        // (a suspended machine) starts over from now.
        if (Clock::now() > next + std::chrono::seconds(10)) next = Clock::now();
        m_sound->Take(frame);
        m_device->PushAudio(frame, int(sizeof frame));
    }
}

void LocalRecorder::StopSound()
{
    if (!m_soundThread.joinable()) return;
    {
        std::lock_guard lock(m_soundMutex);
        m_soundStopping = true;
    }
    m_soundWake.notify_all();
    m_soundThread.join();
    m_sound->Stop();
    m_sound.reset();
}
