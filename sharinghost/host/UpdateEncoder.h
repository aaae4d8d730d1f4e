#pragma once

#include "Quenro.h"
#include "RfbSession.h"
#include "UpdateInfo.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// Turns one capture update into the wire messages of one update, driving the
// Tight encoder and the update-stream protocol session. Used on the capture
// thread only, except the level setters, which any thread may call.
struct UpdateEncoder {
    RfbSession* stream = nullptr;
    EncoderHandle encoder = nullptr;
    int count = 0;
    int copiesLeft = 0;
    int changedLeft = 0;
    bool headerPending = false;
    bool cursorPending = false;
    bool pixelFormatPending = true;
    bool putNeeded = false;
    const UpdateInfo* info = nullptr;
    bool inUpdate = false;

    // The rectangles of the current update: the capture's, plus those of skipped updates.
    std::vector<UpdateRect> copied;
    std::vector<UpdateRect> changed;
    std::size_t copyIndex = 0;
    std::size_t changedIndex = 0;
    // Areas of updates nobody received; they are sent with the next one.
    std::vector<UpdateRect> deferred;
    bool cursorDeferred = false;
    std::vector<unsigned char> deferredMask;
    std::vector<unsigned char> deferredColour;
    UpdateInfo deferredCursor {};

    // Levels: written by the bandwidth and colour-depth paths, read at each begin.
    std::mutex levelMutex;
    std::atomic<bool> levelsChanged {true};
    std::atomic<bool> allow256 {true};
    std::atomic<unsigned> rateStep {0};
    // The row last looked up, packed: flag << 16 | compression << 8 | quality.
    std::atomic<std::uint32_t> lookedUp {0};
    bool use256 = false;
    std::uint8_t compression = 0;
    std::uint8_t quality = 0;
};

int UpdateEncoderCreate(UpdateEncoder** out);
int UpdateEncoderFree(UpdateEncoder* record);
int UpdateEncoderBegin(UpdateEncoder* record, const UpdateInfo* info, const PixelFormat& local, bool full);
int UpdateEncoderNext(UpdateEncoder* record, const char** bytes, int* length);
// Nobody could take this update: its areas (copy destinations as changed) and its
// cursor join the next update, so the encoder's streams stay in step with the viewer.
void UpdateEncoderSkip(UpdateEncoder* record, const UpdateInfo* info);
int UpdateEncoderSetRate(UpdateEncoder* record, unsigned rate);
int UpdateEncoderAllow256(UpdateEncoder* record, bool allow);
