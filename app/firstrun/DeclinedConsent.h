#pragma once

// What declining a consent pop-up does: the application ends 0.2 s after the tap through its
// ordinary exit, so whatever is stored (an acceptance given in the meantime too) is flushed on
// the way out. Nothing cancels the end.
namespace DeclinedConsent {

void endApplication();

} // namespace DeclinedConsent
