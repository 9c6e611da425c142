/*
 * Dismissal does nothing here, so the alert stays after any tap.
 */
#include "app/launch/KVAlertView.h"

void KVAlertView::dismissWithClickedButtonIndex(int, bool)
{
}
