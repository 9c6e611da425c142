#pragma once

#include <QColor>
#include <QString>

namespace platform {
class Button;
class Label;
class View;
}

// What the consent and privacy notices share: their texts, the looks of their body texts,
// collected-item dots and names and their two buttons, and accepting.
namespace NoticeLooks {

QString bodyText1();
QString bodyText2();

// The white panel of a notice, and the pale separator line on it.
platform::View *panel();
platform::View *separator();
// A label with the text, the colour and a system font of the size (given for a 375-point-wide
// screen: smaller on narrower ones), shrinking its font further when its bounds need it.
platform::Label *label(const QString &text, double fontSize, const QColor &color);
// The two body texts: any number of lines, spread apart, in the label's font and colour.
platform::Label *body1();
platform::Label *body2();
// The green dot in front of a collected item, and the item's name.
platform::View *itemDot();
platform::Label *itemName(const QString &name);
// The grey outlined button (decline) and the green one (agree), both 14-point titles (smaller on
// narrower screens).
platform::Button *outlinedButton(const QString &title);
platform::Button *agreeButton(const QString &title);

// Places the separator 8 points under the last item and body text 2 right under it, both
// centred on the panel.
void placeBody2(platform::View *panel, platform::View *lastItem, platform::View *separator, platform::Label *body2);
// Places the decline and agree buttons in the panel's bottom corners.
void placeButtons(platform::View *panel, platform::Button *decline, platform::Button *agree);

// The parent's acceptance: reported to the sharing kit as granted (its answer is not looked at)
// and stored as YES under "JurisdictionNotice", without an immediate flush.
void acceptConsent();

} // namespace NoticeLooks
