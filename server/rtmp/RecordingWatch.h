#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "AMFVariant.h"

// Whose cameras a running server recording watches. A client publishes a
// camera only while somebody watches it, so a recording that only listened
// would keep nothing of a camera nobody else looks at: while it runs, the
// room asks every participant to publish each of its cameras, as a watcher
// of its own ("ClientFunc_WatchBuddyVideo" under kWatcherId), and lets them
// go again when it ends. This class keeps how many cameras of whom it
// asked; the room sends the calls.
class RecordingWatch {
 public:
  // The watcher the recording is to the clients: never a participant's id
  // (those count up from 1) nor one of the relay's targets (0xFFFFFFFD, 0xFFFFFFFE).
  static constexpr uint32_t kWatcherId = 0xFFFFFFF0u;

  // The cameras a participant's description announces: as many as its
  // camera list names, else one while its video status says it has one.
  static int CamerasOf(const AMFVariant& meetingParam);

  void Start() { m_running = true; }
  bool Running() const { return m_running; }
  // The participant has `cameras` now: the range [first, second) of
  // cameras to ask for (empty when none are new or nothing records).
  std::pair<int, int> Update(uint32_t participant, int cameras);
  void Forget(uint32_t participant) { m_asked.erase(participant); }
  // The recording ended: whom it asked, with how many cameras each (the
  // most it ever asked of them: a camera that went away may come back).
  std::map<uint32_t, int> Stop();

 private:
  struct Asked {
    int now = 0;
    int most = 0;
  };
  bool m_running = false;
  std::map<uint32_t, Asked> m_asked;
};
