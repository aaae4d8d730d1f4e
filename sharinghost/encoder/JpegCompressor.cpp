/*
 * Compresses one image per call into the caller's buffer, using a single libjpeg compressor that
 * is created on first use and kept for later images. libjpeg expects its error callback not to
 * return, so the error and buffer-full callbacks jump back to the setjmp point armed by the
 * running Compress call, which then cleans up and returns -1. State holds what has to outlive such
 * a jump.
 */
#include "JpegCompressor.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

struct JpegCompressor::State {
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    jpeg_destination_mgr destination {};
    std::jmp_buf failure;
    bool created = false;
    // Kept here and not as a local of Compress, because a longjmp would skip a local vector's
    // destructor.
    std::vector<JSAMPROW> rows;
};

namespace {

JpegCompressor::State* StateOf(j_common_ptr info)
{
    return static_cast<JpegCompressor::State*>(info->client_data);
}

[[noreturn]] void LeaveOnError(j_common_ptr info)
{
    std::longjmp(StateOf(info)->failure, 1);
}

void DiscardMessage(j_common_ptr) {}

void StartDestination(j_compress_ptr) {}

// The destination is sized for the worst case the caller accepts; running out
// means the rectangle goes another way, so leave at once.
boolean OutputFull(j_compress_ptr info)
{
    std::longjmp(StateOf(reinterpret_cast<j_common_ptr>(info))->failure, 1);
}

void EndDestination(j_compress_ptr) {}

constexpr J_COLOR_SPACE kColourSpaces[] = {JCS_RGB, JCS_EXT_RGBX, JCS_EXT_BGRX, JCS_EXT_XRGB, JCS_EXT_XBGR};
constexpr int kComponents[] = {3, 4, 4, 4, 4};

} // namespace

JpegCompressor::JpegCompressor()
    : m_state(std::make_unique<State>())
{
}

JpegCompressor::~JpegCompressor()
{
    if (m_state->created)
        jpeg_destroy_compress(&m_state->info);
}

int JpegCompressor::Compress(const std::uint8_t* pixels, int width, int height, int pitch, Layout layout,
                             int quality, std::uint8_t* out, std::size_t room)
{
    State* state = m_state.get();
    if (height > 0) {
        state->rows.resize(static_cast<std::size_t>(height));
        for (int row = 0; row < height; ++row)
            state->rows[row] = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(row) * pitch);
    }
    jpeg_compress_struct* info = &state->info;
    if (!state->created) {
        info->err = jpeg_std_error(&state->errors);
        state->errors.error_exit = LeaveOnError;
        state->errors.output_message = DiscardMessage;
        // The callbacks reach the jump buffer through client_data, so it is set before
        // jpeg_create_compress, which keeps err and client_data but clears the rest of the struct.
        // For the same reason dest can only be set afterwards.
        info->client_data = state;
        if (setjmp(state->failure)) {
            jpeg_destroy_compress(info);
            return -1;
        }
        jpeg_create_compress(info);
        state->destination.init_destination = StartDestination;
        state->destination.empty_output_buffer = OutputFull;
        state->destination.term_destination = EndDestination;
        info->dest = &state->destination;
        state->created = true;
    }
    // Armed again on each call, since a jump buffer is valid only while the function that filled
    // it is still running.
    if (setjmp(state->failure)) {
        // Leaves the object ready for the next image.
        jpeg_abort_compress(info);
        return -1;
    }
    state->destination.next_output_byte = out;
    state->destination.free_in_buffer = room;
    info->image_width = static_cast<JDIMENSION>(width);
    info->image_height = static_cast<JDIMENSION>(height);
    const int kind = static_cast<int>(layout);
    info->input_components = kComponents[kind];
    info->in_color_space = kColourSpaces[kind];
    // The defaults depend on in_color_space, so the input format must be set before this call, and
    // the quality after it or the defaults would replace it.
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    // A call may accept fewer rows than offered, so each pass resumes at next_scanline.
    while (info->next_scanline < info->image_height) {
        jpeg_write_scanlines(info, state->rows.data() + info->next_scanline,
                             info->image_height - info->next_scanline);
    }
    jpeg_finish_compress(info);
    // With a room of 1000 and 400 bytes still free, the length is 600.
    return static_cast<int>(room - state->destination.free_in_buffer);
}
