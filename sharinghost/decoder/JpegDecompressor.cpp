/*
 * Turns a JPEG image held in memory into rows of RGB bytes by driving libjpeg. Decompress checks
 * the arguments, sizes the output and owns the two structs, while Run makes the library calls in
 * their required order. libjpeg's fatal error callback must not return, so it jumps back into Run,
 * which frees the decoder and reports false.
 */
#include "JpegDecompressor.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// The manager has to stay the first member: Leave gets a pointer to it and casts that to the whole
// struct to reach the jump buffer.
struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void Leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1);
}

void Quiet(j_common_ptr) {}

// Only plain data lives across setjmp, so the jump skips no destructor.
bool Run(jpeg_decompress_struct* info, ErrorExit* errors, const std::uint8_t* data, std::size_t length, int width,
         int height, std::uint8_t* rgb)
{
    info->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = Leave;
    errors->manager.output_message = Quiet;
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, static_cast<unsigned long>(length));
    // The size has to match before any row is decoded, because the row pointers below are computed
    // from width into a buffer of exactly width × height × 3 bytes.
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || info->image_width != static_cast<JDIMENSION>(width)
        || info->image_height != static_cast<JDIMENSION>(height)) {
        jpeg_destroy_decompress(info);
        return false;
    }
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    if (info->output_components != 3) {
        jpeg_destroy_decompress(info);
        return false;
    }
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = rgb + static_cast<std::size_t>(info->output_scanline) * width * 3;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return true;
}

} // namespace

bool JpegDecompressor::Decompress(const std::uint8_t* data, std::size_t length, int width, int height,
                                  std::vector<std::uint8_t>& rgb)
{
    if (length == 0 || width <= 0 || height <= 0)
        return false;
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    jpeg_decompress_struct info {};
    ErrorExit errors {};
    return Run(&info, &errors, data, length, width, height, rgb.data());
}
