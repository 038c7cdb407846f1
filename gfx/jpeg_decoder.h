// A JPEG decoder, behind one function: the engine decodes its pictures through it and each
// platform provides it (libjpeg-turbo on Linux, platform/jpeg_libjpeg.cpp; the Windows Imaging
// Component on Windows, platform/win32/jpeg_wic.cpp). It receives one complete stream (the
// movie's shared tables already merged in) and fills pixels whose size was measured before.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ws::gfx {

// Decodes `stream` into width x height opaque 0xAARRGGBB pixels (row after row, no padding).
// False with `error` filled when the decoder refuses the stream or its size differs.
bool DecodeJpegStream(std::span<const uint8_t> stream, int width, int height, uint32_t* pixels,
                      std::string* error);

// The name of the decoder behind DecodeJpegStream, for messages ("libjpeg-turbo", "WIC").
const char* JpegDecoderName();

}  // namespace ws::gfx
