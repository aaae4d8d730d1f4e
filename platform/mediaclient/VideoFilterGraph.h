#pragma once
// One capture's libavfilter graph: RGB24 pictures in, RGB24 out at the same
// size, rebuilt when the description or the picture size changes. A
// description libavfilter refuses leaves the picture as it is. The capture
// thread owns it.

#include <cstdint>
#include <string>
#include <vector>

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

class VideoFilterGraph
{
public:
    VideoFilterGraph() = default;
    ~VideoFilterGraph();
    VideoFilterGraph(const VideoFilterGraph&) = delete;
    VideoFilterGraph& operator=(const VideoFilterGraph&) = delete;

    // Filters `rgb` (width x height RGB24, no padding) in place; false when
    // it was left unchanged (empty description, or a graph that failed).
    bool Apply(const std::string& description, std::vector<uint8_t>& rgb, int width, int height);

private:
    bool Build(const std::string& description, int width, int height);
    void Free();

    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    AVFrame* m_in = nullptr;
    AVFrame* m_out = nullptr;
    std::string m_description;
    int m_width = 0;
    int m_height = 0;
    bool m_failed = false; // the current description and size did not build
    int64_t m_pts = 0;
};
