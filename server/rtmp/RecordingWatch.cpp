#include "RecordingWatch.h"

#include <algorithm>

namespace {

// No client has more cameras than this; a larger list is somebody's mistake.
constexpr int kMaxCameras = 16;

}  // namespace

int RecordingWatch::CamerasOf(const AMFVariant& meetingParam) {
  const AMFVariant& list = meetingParam["m_CamList"];
  if (list.Type() == VT_Object && list.MapSize() > 0) return std::min<int>(int(list.MapSize()), kMaxCameras);
  return meetingParam["m_VideoStatus"].AsInt() > 0 ? 1 : 0;
}

std::pair<int, int> RecordingWatch::Update(uint32_t participant, int cameras) {
  if (!m_running) return {0, 0};
  cameras = std::clamp(cameras, 0, kMaxCameras);
  Asked& asked = m_asked[participant];
  // A camera that went away and came back is asked for again.
  const std::pair<int, int> range{std::min(asked.now, cameras), cameras};
  asked.now = cameras;
  asked.most = std::max(asked.most, cameras);
  if (asked.most == 0) m_asked.erase(participant);
  return range;
}

std::map<uint32_t, int> RecordingWatch::Stop() {
  m_running = false;
  std::map<uint32_t, int> asked;
  for (const auto& [participant, cameras] : m_asked) asked[participant] = cameras.most;
  m_asked.clear();
  return asked;
}
