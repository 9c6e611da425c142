#pragma once

namespace platform {

// How a presented controller covers its presenter. Full screen takes the presenter out of
// sight (it gets the disappear calls); the other styles leave it shown beneath.
enum class ModalPresentationStyle {
    FullScreen = 0,
    PageSheet = 1,
    FormSheet = 2,
    CurrentContext = 3,
    Custom = 4,
    OverFullScreen = 5,
    OverCurrentContext = 6,
    Automatic = -2, // a page sheet from system version 13 on, else full screen
};

} // namespace platform
