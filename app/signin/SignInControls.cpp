/*
 * Builders for the small controls of the sign-in forms. Each returns a newly made, already styled
 * view, and the caller places it in its form.
 */
#include "app/signin/SignInControls.h"

#include "app/ui/UIColorExtension.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

namespace SignInControls {

platform::ImageView *imageView(const QString &name)
{
    auto *view = new platform::ImageView;
    view->setImageNamed(name);
    return view;
}

// The typed text and the placeholder both use the 14-point system font. `secure` hides the entered
// text, as a password field needs.
platform::TextField *field(const QString &placeholder, bool secure)
{
    auto *view = new platform::TextField;
    view->setFont(platform::Font::systemFont(14));
    view->setPlaceholder(placeholder);
    view->setPlaceholderFont(platform::Font::systemFont(14));
    view->setPlaceholderColor(colorWithHexString(QStringLiteral("CCCCCC")));
    view->setSecureTextEntry(secure);
    return view;
}

platform::View *line(const QColor &color)
{
    auto *view = new platform::View;
    view->setBackgroundColor(color);
    return view;
}

} // namespace SignInControls
