#pragma once

#include <QSizeF>

// The sign-in and first-run screens are drawn for a 375-point-wide phone and scaled by the key
// window's width / 375 (the main screen's when there is no key window yet), read at each call.
double screenScale();
// A length given for the 375-point-wide screen, scaled.
inline double scaled(double length) { return length * screenScale(); }
// A font size given for the 375-point-wide screen: as given on screens that wide or wider, and
// smaller in proportion on narrower ones, where the rows it is written in are scaled down.
double scaledFontSize(double size);
// The key window's width (the main screen's when there is none).
double keyWindowWidth();
// The key window's height (the main screen's when there is none).
double keyWindowHeight();
// The key window's size (the main screen's when there is none).
QSizeF keyWindowSize();
