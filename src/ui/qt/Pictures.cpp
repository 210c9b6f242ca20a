/*
 * Decodes JPEG bytes into a QImage through libjpeg and loads the pictures compiled into the
 * program. libjpeg's error_exit callback must not return, so errors, and corrupt-data warnings
 * with them, jump back into decodeInto, which then reports failure. decodeJpeg owns the Decoder,
 * installs the callbacks before any decoding call, and releases libjpeg's memory on either
 * outcome.
 */
#include "Pictures.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace quelvano {
namespace {

struct ErrorManager {
    // Stays the first member: libjpeg keeps a pointer to it, which failDecoding casts back to the
    // whole ErrorManager.
    jpeg_error_mgr standard;
    std::jmp_buf failed;
};

[[noreturn]] void failDecoding(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->failed, 1);
}

// Level -1 is libjpeg's warning about corrupt data, a picture cut short among them.
void failOnCorruptData(j_common_ptr info, int level) {
    if (level < 0)
        failDecoding(info);
}

struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    QImage image;
};

// Holds no C++ object of its own, so the jump back from libjpeg skips no destructor; whatever it
// changes lives in the caller's Decoder.
bool decodeInto(Decoder& decoder, const unsigned char* bytes, unsigned long size) {
    // Gives 0 when the jump point is set, and 1 when failDecoding jumps back here.
    if (setjmp(decoder.errors.failed) != 0)
        return false;
    jpeg_create_decompress(&decoder.info);
    jpeg_mem_src(&decoder.info, bytes, size);
    jpeg_read_header(&decoder.info, TRUE);
    decoder.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder.info);
    decoder.image = QImage(static_cast<int>(decoder.info.output_width),
                           static_cast<int>(decoder.info.output_height), QImage::Format_RGB888);
    if (decoder.image.isNull())
        return false;
    while (decoder.info.output_scanline < decoder.info.output_height) {
        // Rows are decoded straight into the image: JCS_RGB and Format_RGB888 both take three
        // bytes per pixel, and scanLine allows for the padding between rows.
        JSAMPROW row = decoder.image.scanLine(static_cast<int>(decoder.info.output_scanline));
        jpeg_read_scanlines(&decoder.info, &row, 1);
    }
    jpeg_finish_decompress(&decoder.info);
    return true;
}

} // namespace

QImage decodeJpeg(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return {};
    Decoder decoder;
    decoder.info.err = jpeg_std_error(&decoder.errors.standard);
    decoder.errors.standard.error_exit = failDecoding;
    decoder.errors.standard.emit_message = failOnCorruptData;
    const bool decoded = decodeInto(decoder, reinterpret_cast<const unsigned char*>(bytes.data()),
                                    static_cast<unsigned long>(bytes.size()));
    // Reached after failure too; info starts zeroed, so this holds even if creating the
    // decompressor failed.
    jpeg_destroy_decompress(&decoder.info);
    return decoded ? decoder.image : QImage();
}

QImage bannerPicture() {
    QFile file(QStringLiteral(":/banner.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decodeJpeg(file.readAll());
}

QIcon programIcon() {
    return QIcon(QStringLiteral(":/icon.png"));
}

} // namespace quelvano
