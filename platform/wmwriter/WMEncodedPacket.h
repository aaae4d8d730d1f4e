#pragma once
// Owning handle of an encoded packet whose times are in 100-ns units.

#include <memory>

extern "C" {
#include <libavcodec/packet.h>
}

struct WMPacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using WMEncodedPacket = std::unique_ptr<AVPacket, WMPacketFree>;

// The time base of sample times: 100-ns units.
constexpr AVRational kHundredNanoseconds {1, 10000000};
