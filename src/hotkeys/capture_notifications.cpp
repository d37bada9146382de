#include "hotkeys/capture_notifications.h"

#include "notifications/notification_helper.h"

bool captureNotificationIsFailure(const QString& title) {
  return title.contains(QLatin1String("Failed")) || title.contains(QLatin1String("Error")) ||
         title.contains(QLatin1String("Not Saved"));
}

void showCaptureNotification(const QString& title, const QString& body) {
  NotificationHelper::shared().showNotification(title, body, captureNotificationIsFailure(title));
}
