#include "app/web/QXShareKitTool.h"

void QXShareKitTool::registerShareKit()
{
}
