/*
 * Runs RGB24 pictures through a libavfilter graph built from a text description. Apply compares
 * the description and size with those of the last Build, rebuilds on a difference, then pushes the
 * picture into the source and copies what the sink gives back over it. Free drops the graph and
 * both frames and comes first in each Build.
 */
#include "VideoFilterGraph.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <cstdio>
#include <cstddef>
#include <cstring>

VideoFilterGraph::~VideoFilterGraph() { Free(); }

void VideoFilterGraph::Free()
{
    avfilter_graph_free(&m_graph);
    // Both contexts belong to the graph and went with it, so they are only cleared.
    m_source = m_sink = nullptr;
    av_frame_free(&m_in);
    av_frame_free(&m_out);
}

bool VideoFilterGraph::Build(const std::string& description, int width, int height)
{
    Free();
    // The key and the failure mark are set before anything can fail. A refused description is
    // therefore tried once, not again for each picture, until the text or size changes.
    m_description = description;
    m_width = width;
    m_height = height;
    m_failed = true;
    m_graph = avfilter_graph_alloc();
    if (m_graph == nullptr) return false;
    m_graph->nb_threads = 1;
    char arguments[128];
    std::snprintf(arguments, sizeof arguments, "video_size=%dx%d:pix_fmt=%d:time_base=1/1000:pixel_aspect=1/1", width,
                  height, int(AV_PIX_FMT_RGB24));
    if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", arguments, nullptr, m_graph) < 0)
        return false;
    if (avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, m_graph) < 0)
        return false;
    // Back in RGB24 whatever the filters worked in.
    const std::string chain = description + ",format=rgb24";
    // The names are seen from outside the parsed chain: the source's open output feeds the chain's
    // input "in", and the chain's "out" leads to the sink.
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = m_source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = m_sink;
    const bool parsed = avfilter_graph_parse_ptr(m_graph, chain.c_str(), &inputs, &outputs, nullptr) >= 0;
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (!parsed || avfilter_graph_config(m_graph, nullptr) < 0) return false;
    m_in = av_frame_alloc();
    m_out = av_frame_alloc();
    m_failed = false;
    return true;
}

bool VideoFilterGraph::Apply(const std::string& description, std::vector<uint8_t>& rgb, int width, int height)
{
    // The exact size check guarantees that the rows read and written below stay inside the vector.
    if (description.empty() || width < 1 || height < 1 || rgb.size() != size_t(width) * size_t(height) * 3) return false;
    if (description != m_description || width != m_width || height != m_height) Build(description, width, height);
    if (m_failed) return false;
    m_in->format = AV_PIX_FMT_RGB24;
    m_in->width = width;
    m_in->height = height;
    // Borrowed without a buffer reference, so libavfilter has to copy the pixels instead of
    // keeping a pointer into the vector.
    m_in->data[0] = rgb.data();
    m_in->linesize[0] = width * 3;
    m_in->pts = m_pts++;
    // Copied in (AV_BUFFERSRC_FLAG_KEEP_REF off): the graph may hold frames (hqdn3d does).
    const int pushed = av_buffersrc_write_frame(m_source, m_in);
    m_in->data[0] = nullptr;
    if (pushed < 0) return false;
    bool got = false;
    // Drains the sink; if several pictures come out, the last one fitting stays in rgb. If none
    // does, rgb is untouched and the result is false.
    while (av_buffersink_get_frame(m_sink, m_out) >= 0) {
        if (m_out->width == width && m_out->height == height && m_out->format == AV_PIX_FMT_RGB24) {
            // A flipping filter hands back a negative line step.
            for (int y = 0; y < height; ++y)
                std::memcpy(rgb.data() + size_t(y) * size_t(width) * 3,
                            m_out->data[0] + std::ptrdiff_t(y) * m_out->linesize[0], size_t(width) * 3);
            got = true;
        }
        av_frame_unref(m_out);
    }
    return got;
}
