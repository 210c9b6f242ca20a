/*
 * Finds the JPEG kept in the module's resources, has WIC decode its first frame and convert it to
 * 32-bit pixels, then copies those into a new bitmap. Each step feeds the next, and a failure at
 * any of them gives null. The interfaces are released on every way out by their holders; the
 * bitmap returned is the caller's to delete.
 */
#include "WicBanner.h"

#include <objbase.h>
#include <wincodec.h>

namespace {

// Releases a COM interface when it goes.
template <typename Interface> class Held {
public:
    Held() = default;
    ~Held() {
        if (m_pointer)
            m_pointer->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    Interface* operator->() const { return m_pointer; }
    Interface* get() const { return m_pointer; }
    // For out parameters. It does not release a pointer already held, so use it once, on an empty
    // holder.
    Interface** put() { return &m_pointer; }

private:
    Interface* m_pointer = nullptr;
};

} // namespace

HBITMAP wicBanner(HINSTANCE instance) {
    const HRSRC found = FindResourceA(instance, "BANNER", MAKEINTRESOURCEA(10)); // RT_RCDATA
    const HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    // Resource memory belongs to the module and is not freed here.
    auto* bytes = loaded ? static_cast<BYTE*>(LockResource(loaded)) : nullptr;
    if (!bytes)
        return nullptr;
    Held<IWICImagingFactory> factory;
    Held<IWICStream> stream;
    Held<IWICBitmapDecoder> decoder;
    Held<IWICBitmapFrameDecode> frame;
    Held<IWICFormatConverter> converter;
    UINT width = 0;
    UINT height = 0;
    // The order matters: || stops at the first failure, so no step uses an interface that an
    // earlier one failed to give.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put()))) ||
        FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(bytes, SizeofResource(instance, found))) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), &GUID_ContainerFormatJpeg,
                                                WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height)))
        return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height); // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Four bytes a pixel need no row padding: 656 by 72 takes rows of 2,624 bytes, 188,928 in all.
    if (bitmap &&
        FAILED(converter->CopyPixels(nullptr, width * 4, width * 4 * height, static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}
