// libSorvent.so: the gradual noise-reduction plug-in. No settings, no state
// between pictures, no work buffers; the newest picture changes in place.
#include "FilterPluginContract.h"
#include "SorventKernel.h"

namespace {

int FilterProc(FilterFrameInfo* frame);
void DoNothing() {}

std::uint32_t g_cpuFlags = 0; // stored, not used

FilterPluginInfo g_info = {
    sizeof(FilterPluginInfo), 3, 400, "New Gradual Noise Filter", "Noise Reduction (New Gradual)",
    0, 1, nullptr, 1004, 0, &DoNothing, &DoNothing, 0, 0, nullptr, 0, 1, 3, 0,
};

int FilterProc(FilterFrameInfo* frame)
{
    if (!frame)
        return kFilterProcDone;
    FilterPicture* newest = frame->newest;
    if (!newest)
        return kFilterProcDone;
    FilterPicture* reference = (newest->flags & 3) ? frame->beforePrevious : frame->previous;
    if (!reference || !newest->data || !reference->data || frame->lineLength <= 0 || frame->lines <= 0)
        return kFilterProcDone;
    sorvent::Filter(newest->data, reference->data, frame->lineLength, frame->lines);
    return kFilterProcDone;
}

} // namespace

NOISE_PLUGIN_EXPORT FilterPluginInfo* GetFilterPluginInfo(std::uint32_t cpuFlags)
{
    g_cpuFlags = cpuFlags;
    g_info.filterProc = &FilterProc;
    return &g_info;
}
