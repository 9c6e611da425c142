#pragma once

#include <QColor>
#include <QString>

namespace platform {
class ImageView;
class TextField;
class View;
}

// The small controls the sign-in and binding screens both build their forms from.
namespace SignInControls {

platform::ImageView *imageView(const QString &name);
// A 14-point text field with the forms' light-grey placeholder.
platform::TextField *field(const QString &placeholder, bool secure);
// A plain view filled with the colour (separator lines).
platform::View *line(const QColor &color);

} // namespace SignInControls
