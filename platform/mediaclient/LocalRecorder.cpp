/*
 * Checks a recording request, has the recorder device record the primary monitor, and feeds it
 * sound from a second thread. Start and Stop run under m_mutex; the sound thread never takes it,
 * so Stop can join that thread while holding it. Stopping goes sound first, device second. A
 * failed Start goes through Refuse, which keeps the reason for Refusal().
 */
#include "LocalRecorder.h"

#include "IRecordDevice.h"
#include "RecordingSound.h"

#include "AudioFormat.h"

// Before the X headers, whose macros Qt's names would meet.
#include <QLoggingCategory>
#include <QString>

#include "MonitorList.h"
#include "XScreenConnection.h"

#include <dlfcn.h>

#include <chrono>
#include <filesystem>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcLocalRecording, "tessaly.localrecording")

// libWistan.so beside this library, beside the program's bin, or by the
// loader's search; as libMorrel.so is found.
IRecordDevice* OpenWistan()
{
    std::vector<std::string> candidates;
    Dl_info info {};
    // dladdr on a function of this library gives the path it was loaded from. A path without a
    // slash leaves dir empty, because npos + 1 is 0.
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
    if (m_recording) return Refuse("a recording runs already");
    if (fluency < 1 || fluency > 100) return Refuse("frame rate " + std::to_string(fluency) + " outside 1..100");
    if (clarity < 1 || clarity > 12) return Refuse("quality " + std::to_string(clarity) + " outside 1..12");
    // A slash would let the name lead out of the folder that is checked next.
    if (name.empty() || name.find('/') != std::string::npos) return Refuse("not a file name: \"" + name + "\"");
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return Refuse("no folder \"" + folder + "\"");
    // The device is kept after Stop, so a later start reuses it instead of loading the library
    // again.
    if (m_device == nullptr) m_device = OpenWistan();
    if (m_device == nullptr) return Refuse("the recorder library libWistan.so cannot be loaded");
    MonitorInfo primary;
    {
        XScreenConnection screen;
        if (!screen.Open()) return Refuse("the X display cannot be opened");
        primary = MonitorList::Primary(MonitorList::Read(screen.Dpy()));
    }
    if (primary.width <= 0 || primary.height <= 0) return Refuse("the display has no monitor of any size");
    // The recorder's rectangle is the monitor's own, from its origin.
    if (m_device->StartScreenRecord(0, 0, primary.width, primary.height, fluency, clarity, 0, Wide(folder), Wide(name),
                                    nullptr, sound != nullptr) != 0)
        return Refuse("the recorder cannot record the screen into \"" + folder + "/" + name
                      + "\" (its reason: category tessaly.recorder)");
    m_recording = true;
    m_refusal.clear();
    if (sound) {
        m_sound = std::move(sound);
        m_sound->Start();
        // Reset before the thread exists: a flag left true by the last recording would end the new
        // thread at its first wait.
        m_soundStopping = false;
        m_soundThread = std::thread([this] { PushSound(); });
    }
    return true;
}

bool LocalRecorder::Refuse(std::string reason)
{
    qCWarning(lcLocalRecording, "local recording refused: %s", reason.c_str());
    m_refusal = std::move(reason);
    return false;
}

std::string LocalRecorder::Refusal()
{
    std::lock_guard lock(m_mutex);
    return m_refusal;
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

// Paces by a deadline that grows by one frame a round, not by sleeping, so small delays do not add
// up. Woken 65 ms late with 20 ms frames, it pushes four frames at once (due at 0, 20, 40 and 60
// ms) and then waits for the one at 80 ms.
void LocalRecorder::PushSound()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kFrame = std::chrono::milliseconds(AudioFormat::kFrameMs);
    int16_t frame[AudioFormat::kFrameSamples];
    auto next = Clock::now();
    for (;;) {
        {
            std::unique_lock lock(m_soundMutex);
            // The wait returns false when the deadline passes, which is the normal round; true
            // means that StopSound asked for the end.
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

// The flag is set under m_soundMutex so that the wake-up cannot slip in between the thread's check
// and its wait. The join must come before m_sound is stopped and released, since PushSound uses it
// without a lock.
void LocalRecorder::StopSound()
{
    // A recording without sound has no thread, and nothing is to be undone.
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
