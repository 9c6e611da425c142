/*
 * Passes the NotificationService class to the ZANQ_NOTIFICATION_SERVICE_EXTENSION macro.
 */
#include "extension/NotificationService.h"

ZANQ_NOTIFICATION_SERVICE_EXTENSION(NotificationService)
