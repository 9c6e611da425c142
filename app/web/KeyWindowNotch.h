#pragma once

// Whether the key window (the main screen while there is none) is a screen with a notch: a
// width or a height of 812 or 896 points. Such screens have a 44-point status area, others 20.
bool keyWindowHasNotch();
