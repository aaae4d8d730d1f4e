#include "PresenceMarks.h"

#include "AMFVariant.h"
#include "CMeetingApp.h"

namespace {
constexpr int kHighDefinitionBit = 0x20;
constexpr int kMultiStreamBit = 0x04;
} // namespace

bool PresenceMarks::Apply(const AMFVariant& marks, CMeetingApp& app)
{
    if (marks["m_ResvMark"].AsInt() != 1)
        return false;
    const int control = marks["m_CtrlMark"].AsInt();
    app.m_bHDVideo = (control & kHighDefinitionBit) != 0;
    // The messenger's window has room for one stream per participant.
    app.m_bMultiStream = (control & kMultiStreamBit) != 0 && !app.m_bFromIM;
    return true;
}
