#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

namespace platform {

// The size that a text takes when laid out in lines no wider than `within.width()`: lines break
// between words, and a word too long for a line breaks between characters, as the phone's text
// system does. The height is the whole text's, even beyond `within.height()`.
QSizeF boundingTextSize(const QString &text, const QFont &font, const QSizeF &within);

} // namespace platform
