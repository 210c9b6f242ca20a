/*
 * Turns stored bytes into display text by trying UTF-8 first, then windows-1252, then Latin-1
 * where Qt offers no such decoder.
 */
#include "ShownText.h"

#include <QStringDecoder>

namespace quelvano {

QString shownText(const std::string& bytes) {
    // Stateless makes a sequence cut short at the end count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    if (!cp1252.isValid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return cp1252.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace quelvano
