// Draws the banner and the icon and writes them into the folder named on the command line:
//   banner.jpg     656 x 72, progressive JPEG of about 4.5 KB
//   icon.png       32 x 23 with transparency
//   quelvano.ico   the same icon for the Windows resource (a PNG inside an ICO)
//   icon-64.png, icon-128.png   the same icon, square, for the Linux desktops' icon theme
// The files are committed; run this only to change the pictures (scripts/draw-pictures).

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

constexpr int kBannerWidth = 656;
constexpr int kBannerHeight = 72;
// About the size of the picture the window's banner space holds.
constexpr long kBannerBytes = 4467;

const QColor kBlue(40, 96, 200);
const QColor kOrange(240, 150, 30);
const QColor kRed(210, 30, 30);

void drawFolder(QPainter& painter, const QRectF& box, const QColor& colour) {
    const qreal tabWidth = box.width() * 0.42;
    const qreal tabHeight = box.height() * 0.18;
    const QRectF back(box.left(), box.top() + tabHeight, box.width(), box.height() - tabHeight);

    QPainterPath tab;
    tab.moveTo(box.left(), box.top() + tabHeight + 1);
    tab.lineTo(box.left() + 1, box.top());
    tab.lineTo(box.left() + tabWidth - 2, box.top());
    tab.lineTo(box.left() + tabWidth, box.top() + tabHeight + 1);
    tab.closeSubpath();

    painter.setPen(QPen(colour.darker(160), 1));
    painter.setBrush(colour.darker(125));
    painter.drawPath(tab);
    painter.drawRect(back);

    // The front flap, slanted a little so the folder looks open.
    const qreal flapTop = back.top() + back.height() * 0.28;
    QPolygonF flap;
    flap << QPointF(box.left() + box.width() * 0.08, flapTop) << QPointF(box.right(), flapTop)
         << QPointF(box.right() - box.width() * 0.06, back.bottom()) << QPointF(box.left(), back.bottom());
    QLinearGradient shine(0, flapTop, 0, back.bottom());
    shine.setColorAt(0, colour.lighter(135));
    shine.setColorAt(1, colour);
    painter.setBrush(shine);
    painter.drawPolygon(flap);
}

void drawArrow(QPainter& painter, QPointF from, QPointF control1, QPointF control2, QPointF to, qreal width) {
    QPainterPath arc(from);
    arc.cubicTo(control1, control2, to);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kRed, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(arc);

    // The head points along the end of the arc.
    const QPointF along = to - control2;
    const qreal length = std::hypot(along.x(), along.y());
    const QPointF unit = along / length;
    const QPointF normal(-unit.y(), unit.x());
    const qreal head = width * 2.6;
    QPolygonF tip;
    tip << to + unit * head * 0.9 << to - unit * head * 0.6 + normal * head * 0.8
        << to - unit * head * 0.6 - normal * head * 0.8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRed);
    painter.drawPolygon(tip);
}

// The part of the banner left of x = 142 shows: the window hides 22 pixels at the left and lays the
// options box over the rest.
QImage drawBanner() {
    QImage image(kBannerWidth, kBannerHeight, QImage::Format_RGB888);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, 0, kBannerHeight);
    background.setColorAt(0, QColor(236, 236, 236));
    background.setColorAt(1, QColor(212, 212, 212));
    painter.fillRect(image.rect(), background);
    painter.setPen(QColor(190, 190, 190));
    painter.drawLine(0, kBannerHeight - 1, kBannerWidth, kBannerHeight - 1);

    drawFolder(painter, QRectF(30, 34, 36, 28), kBlue);
    drawFolder(painter, QRectF(98, 34, 36, 28), kOrange);
    drawArrow(painter, QPointF(48, 31), QPointF(56, 4), QPointF(104, 2), QPointF(114, 26), 3.2);
    return image;
}

constexpr int kIconWidth = 32;
constexpr int kIconHeight = 23;

void paintIcon(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    drawFolder(painter, QRectF(0.5, 10.5, 12, 11), kBlue);
    drawFolder(painter, QRectF(19.5, 10.5, 12, 11), kOrange);
    drawArrow(painter, QPointF(6, 9.5), QPointF(8, 0.5), QPointF(22, 0), QPointF(25, 7), 1.6);
}

QImage drawIcon() {
    QImage image(kIconWidth, kIconHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintIcon(painter);
    return image;
}

// The same drawing scaled into a square and centred, for the desktops' icon theme, which wants square sizes.
QImage drawSquareIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qreal scale = static_cast<qreal>(size) / kIconWidth;
    painter.scale(scale, scale);
    painter.translate(0, (kIconWidth - kIconHeight) / 2.0);
    paintIcon(painter);
    return image;
}

QByteArray progressiveJpeg(const QImage& picture, int quality) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &bytes, &size);

    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    jpeg_simple_progression(&info);

    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    QByteArray result(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    jpeg_destroy_compress(&info);
    std::free(bytes);
    return result;
}

// A comment segment right after the start-of-image marker fills the picture up to kBannerBytes
// without touching a pixel.
QByteArray paddedWithComment(const QByteArray& jpeg, qsizetype size) {
    constexpr qsizetype kSegmentHead = 4;
    const qsizetype fill = size - jpeg.size() - kSegmentHead;
    QByteArray segment("\xFF\xFE");
    const qsizetype length = fill + 2;
    segment.append(static_cast<char>((length >> 8) & 0xFF));
    segment.append(static_cast<char>(length & 0xFF));
    segment.append(QByteArray("Quelvano").leftJustified(fill, ' ', true));
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The best quality that still fits kBannerBytes with room for the padding.
QByteArray bannerJpeg() {
    constexpr qsizetype kSegmentHead = 4;
    QByteArray best;
    for (int quality = 10; quality <= 95; ++quality) {
        QByteArray candidate = progressiveJpeg(drawBanner(), quality);
        if (candidate.size() + kSegmentHead <= kBannerBytes && candidate.size() > best.size())
            best = std::move(candidate);
    }
    return paddedWithComment(best, kBannerBytes);
}

QByteArray pngBytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void appendLittleEndian(QByteArray& out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// One image, stored as PNG, which Windows takes inside an ICO since Vista.
QByteArray icoHolding(const QImage& image, const QByteArray& png) {
    QByteArray ico;
    appendLittleEndian(ico, 0, 2);
    appendLittleEndian(ico, 1, 2);
    appendLittleEndian(ico, 1, 2);
    appendLittleEndian(ico, static_cast<unsigned>(image.width()), 1);
    appendLittleEndian(ico, static_cast<unsigned>(image.height()), 1);
    appendLittleEndian(ico, 0, 1);
    appendLittleEndian(ico, 0, 1);
    appendLittleEndian(ico, 1, 2);
    appendLittleEndian(ico, 32, 2);
    appendLittleEndian(ico, static_cast<unsigned>(png.size()), 4);
    appendLittleEndian(ico, 22, 4);
    return ico + png;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + '/';
    const QImage icon = drawIcon();
    const QByteArray iconPng = pngBytes(icon);
    const bool written = writeFile(folder + "banner.jpg", bannerJpeg()) &&
                         writeFile(folder + "icon.png", iconPng) &&
                         writeFile(folder + "quelvano.ico", icoHolding(icon, iconPng)) &&
                         writeFile(folder + "icon-64.png", pngBytes(drawSquareIcon(64))) &&
                         writeFile(folder + "icon-128.png", pngBytes(drawSquareIcon(128)));
    return written ? 0 : 1;
}
