/*
 * Dismissing does nothing: the button index and the animation flag are both ignored.
 */
#include "app/core/KVAlertView.h"

void KVAlertView::dismissWithClickedButtonIndex(int, bool)
{
}
