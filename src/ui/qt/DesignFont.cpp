#include "DesignFont.h"

#include <QApplication>
#include <QFontDatabase>

namespace quelvano {
namespace {

constexpr int kFontPixels = 11;

} // namespace

QFont designFont() {
    // Looked up among the installed families by name: asking for a missing one would make the font system
    // search for a stand-in, which may run wider than the control table's boxes allow.
    const QStringList installed = QFontDatabase::families();
    QFont font = QApplication::font();
    for (const char* face : {"MS Sans Serif", "Liberation Sans Narrow"}) {
        if (installed.contains(QString::fromLatin1(face))) {
            font = QFont(QString::fromLatin1(face));
            break;
        }
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFontPixels);
    return font;
}

} // namespace quelvano
