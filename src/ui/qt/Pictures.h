#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QImage>

namespace quelvano {

// Decodes a JPEG with libjpeg; a damaged picture, even one only cut short, gives a null image.
QImage decodeJpeg(QByteArrayView bytes);

// The banner at the top of the first tab, compiled into the program; null when it cannot be decoded.
QImage bannerPicture();

QIcon programIcon();

} // namespace quelvano
