#pragma once

#include "RfbMessage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The protocol engine: one session per peer. Roles 0 (a viewer, seen from the
// host) and 6 (the update stream) are the host's.
enum RfbState : int {
    kRfbStateWaitVersion = 0,
    kRfbStateCreated = 1,
    kRfbStateVersionReceived = 11,
    kRfbStateNormal = 14,
    kRfbStateError = 15,
};

// Neither buffer ever holds more than this.
constexpr std::size_t kRfbBufferCap = 2000000;

struct RfbSession {
    std::vector<unsigned char> input;
    std::size_t held = 0;
    std::vector<unsigned char> output;
    // Parsed records, oldest first; the queue owns them until taken.
    std::vector<RfbMessage*> queue;
    unsigned role = 0;
    int state = kRfbStateCreated;
};

int RfbCreate(RfbSession** out, unsigned role);
int RfbFeed(RfbSession* session, const unsigned char* bytes, int length, int* queued);
int RfbNextMessage(RfbSession* session, RfbMessage** out);
int RfbBuildMessage(RfbSession* session, const RfbMessage* message, const char** bytes, int* length);
int RfbFreeMessage(RfbMessage* message, bool freeRecord);
int RfbDestroy(RfbSession* session);
// One message of the normal state at offset of the held bytes: 0 parsed and
// queued (consumed holds its length), 1 incomplete, -3 malformed.
int RfbParseMessage(RfbSession* session, std::size_t offset, std::size_t* consumed);
