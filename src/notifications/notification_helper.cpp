#include "notifications/notification_helper.h"

#include "notifications/notification_log_manager.h"
#include "platform/desktop/user_notification_center.h"
#include "platform/foundation/log.h"
#include "platform/foundation/uuid.h"

const QString NotificationHelper::categoryIdentifier = QStringLiteral("com.quillora.notification");

NotificationHelper::NotificationHelper(NotificationLogManager* log, UserNotificationCenter& center)
    : m_log(log), m_center(center) {}

NotificationHelper& NotificationHelper::shared() {
  static NotificationHelper helper(nullptr, UserNotificationCenter::current());
  return helper;
}

NotificationLogManager& NotificationHelper::log() { return m_log ? *m_log : NotificationLogManager::shared(); }

QString NotificationHelper::makeRequestIdentifier(const QDateTime& now) {
  return QStringLiteral("quillora-") + Uuid::make() + QLatin1Char('-') +
         QString::number(double(now.toMSecsSinceEpoch()) / 1000.0, 'f', 3);
}

void NotificationHelper::showNotification(const QString& title, const QString& message, bool isFailure) {
  show(title, message, isFailure, false, makeRequestIdentifier(QDateTime::currentDateTimeUtc()));
}

QString NotificationHelper::showPassingNotification(const QString& title, const QString& message, bool isFailure) {
  const QString identifier = makeRequestIdentifier(QDateTime::currentDateTimeUtc());
  show(title, message, isFailure, true, identifier);
  return identifier;
}

void NotificationHelper::withdrawNotification(const QString& requestIdentifier) {
  {
    const std::lock_guard lock(m_passingMutex);
    if (m_passing.contains(requestIdentifier)) m_takenBack.insert(requestIdentifier);
  }
  m_center.remove(requestIdentifier);
}

bool NotificationHelper::settlePassing(const QString& requestIdentifier) {
  const std::lock_guard lock(m_passingMutex);
  m_passing.remove(requestIdentifier);
  return m_takenBack.remove(requestIdentifier);
}

void NotificationHelper::show(const QString& title, const QString& message, bool isFailure, bool transient,
                              const QString& requestIdentifier) {
  log().addEntry(title, message, isFailure ? LogEntryType::failure : LogEntryType::success);
  if (transient) {
    const std::lock_guard lock(m_passingMutex);
    m_passing.insert(requestIdentifier);
  }
  m_center.getAuthorizationStatus([this, title, message, transient, requestIdentifier](
                                      UserNotificationCenter::AuthorizationStatus status) {
    if (status != UserNotificationCenter::AuthorizationStatus::authorized) {
      if (transient) settlePassing(requestIdentifier);
      qlog(QStringLiteral("⚠️ Notification permission not granted"));
      return;
    }
    UserNotificationContent content;
    content.title = title;
    content.body = message;
    content.categoryIdentifier = categoryIdentifier;
    content.silent = true;
    content.transient = transient;
    m_center.add(requestIdentifier, content, [this, title, transient, requestIdentifier](const QString& error) {
      const bool takenBack = transient && settlePassing(requestIdentifier);
      if (error.isEmpty() && takenBack) {
        qlog(QStringLiteral("📢 Notification taken back: ") + title);
        return;
      }
      if (error.isEmpty()) {
        qlog(QStringLiteral("📢 Notification sent: ") + title);
        return;
      }
      qlog(QStringLiteral("⚠️ Failed to show notification: ") + error);
      log().addEntry(QStringLiteral("Error"), QStringLiteral("Failed to show notification: ") + error,
                     LogEntryType::error);
    });
  });
}
