#pragma once
// Nubril's adaptive noise filter: the per-picture order (set-up with the lock
// dot, parameters, readout, rows, noise estimator with the pink dots) and the
// state it keeps between pictures. The plug-in holds one for the process.

#include "FilterPluginContract.h"
#include "NubrilParameters.h"
#include "NubrilRows.h"
#include "NubrilSettings.h"

#include <cstdint>
#include <memory>

class NubrilFilter
{
public:
    static constexpr int kHistogramBins = 1024;

    NubrilSettings settings;
    // Rows through the scalar reference instead of the vector kernels (tests).
    bool scalarRows = false;

    // Runs the kernel the settings choose; returns 1000.
    int Process(FilterFrameInfo* frame);
    // Runs one given kernel (tests compare them).
    int Process(FilterFrameInfo* frame, NubrilKernel kernel);
    // The exit procedure: frees the motion memory and the histogram.
    void FreeBlocks();

    NubrilKernel ChosenKernel() const;

    // State, visible to tests.
    double p[4] = {75, 75, 75, 75};
    double q[4] = {100, 100, 100, 100};
    double R = 0.001, m1 = 100, m2 = 10000;
    std::uint8_t lockFlag = 0;
    const std::uint8_t* MotionMemory() const { return m_motion.get(); }
    const std::uint32_t* Histogram() const { return m_histogram.get(); }

private:
    struct AlignedFree
    {
        void operator()(void* p) const;
    };
    bool MakeBlocks(int pitch, int lines);
    void Estimate(const FilterFrameInfo& frame, int kernel, const NubrilParameters& k, std::uint8_t* picture);
    void DrawReadout(std::uint8_t* picture, const FilterFrameInfo& frame, double q) const;

    std::unique_ptr<std::uint8_t, AlignedFree> m_motion;
    std::unique_ptr<std::uint32_t, AlignedFree> m_histogram;
    int m_pitch = 0;
    int m_lines = 0;
};
