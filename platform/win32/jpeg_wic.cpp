// The JPEG decoder on Windows: the Windows Imaging Component's JPEG codec reads the complete
// stream from memory and converts it to 32-bit BGRA (the byte order of 0xAARRGGBB words),
// written straight into the bitmap's rows.
#include <windows.h>
// After windows.h.
#include <objbase.h>
#include <wincodec.h>

#include <cstdio>
#include <string>

#include "gfx/jpeg_decoder.h"

namespace ws::gfx {
namespace {

// Holds one COM interface and releases it.
template <typename T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p_) p_->Release();
  }
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

std::string Failed(const char* call, HRESULT hr) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (HRESULT 0x%08lX)", call,
                static_cast<unsigned long>(hr));
  return buf;
}

// The imaging factory, made once on the program's one thread and kept for its run.
IWICImagingFactory* Factory(std::string* error) {
  static IWICImagingFactory* factory = nullptr;
  static HRESULT made = E_FAIL;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // S_FALSE: COM was already initialised on this thread; RPC_E_CHANGED_MODE: in the other
    // apartment model, which serves as well.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init) && init != RPC_E_CHANGED_MODE) {
      made = init;
    } else {
      made = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    }
  }
  if (!factory && error) *error = Failed("creating the imaging factory", made);
  return factory;
}

}  // namespace

bool DecodeJpegStream(std::span<const uint8_t> stream, int width, int height, uint32_t* pixels,
                      std::string* error) {
  IWICImagingFactory* factory = Factory(error);
  if (!factory) return false;
  auto fail = [error](const char* call, HRESULT hr) {
    if (error) *error = Failed(call, hr);
    return false;
  };
  Com<IWICStream> in;
  HRESULT hr = factory->CreateStream(in.Out());
  if (FAILED(hr)) return fail("CreateStream", hr);
  hr =
      in->InitializeFromMemory(const_cast<BYTE*>(stream.data()), static_cast<DWORD>(stream.size()));
  if (FAILED(hr)) return fail("InitializeFromMemory", hr);
  Com<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, decoder.Out());
  if (FAILED(hr)) return fail("CreateDecoder", hr);
  hr = decoder->Initialize(in.get(), WICDecodeMetadataCacheOnDemand);
  if (FAILED(hr)) return fail("reading the stream", hr);
  Com<IWICBitmapFrameDecode> frame;
  hr = decoder->GetFrame(0, frame.Out());
  if (FAILED(hr)) return fail("GetFrame", hr);
  UINT w = 0, h = 0;
  hr = frame->GetSize(&w, &h);
  if (FAILED(hr)) return fail("GetSize", hr);
  if (static_cast<int>(w) != width || static_cast<int>(h) != height) {
    if (error)
      *error = "the image is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, not " +
               std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  Com<IWICFormatConverter> converter;
  hr = factory->CreateFormatConverter(converter.Out());
  if (FAILED(hr)) return fail("CreateFormatConverter", hr);
  hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                             nullptr, 0.0, WICBitmapPaletteTypeCustom);
  if (FAILED(hr)) return fail("converting to 32-bit BGRA", hr);
  const UINT stride = static_cast<UINT>(width) * 4u;
  hr = converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height),
                             reinterpret_cast<BYTE*>(pixels));
  if (FAILED(hr)) return fail("decoding the image", hr);
  // A JPEG has no transparency; the pixels are opaque whatever the converter wrote there.
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < n; ++i) pixels[i] |= 0xFF000000u;
  return true;
}

const char* JpegDecoderName() {
  return "WIC";
}

}  // namespace ws::gfx
