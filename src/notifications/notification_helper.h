#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <mutex>

class NotificationLogManager;
class UserNotificationCenter;

// The one way to show a banner: every request is written to the notification log first, then a
// silent banner is delivered when the desktop's notification service answers.
class NotificationHelper {
 public:
  // The category every banner is filed under; registered at start-up.
  static const QString categoryIdentifier;

  // log: where requests are recorded; null means the shared log, created at the first banner.
  NotificationHelper(NotificationLogManager* log, UserNotificationCenter& center);
  static NotificationHelper& shared();

  // Returns at once; may be called from any thread. Never reports a failure to the caller.
  void showNotification(const QString& title, const QString& message, bool isFailure);
  // The same for a notice true only for a while: it is not kept in the desktop's list, and
  // withdrawNotification(the identifier returned) takes it off the screen, or keeps it from
  // showing where it is not up yet.
  QString showPassingNotification(const QString& title, const QString& message, bool isFailure);
  void withdrawNotification(const QString& requestIdentifier);

  // "quillora-" + upper-case UUID + "-" + seconds since 1970: unique per request.
  static QString makeRequestIdentifier(const QDateTime& now);

 private:
  NotificationLogManager& log();
  void show(const QString& title, const QString& message, bool isFailure, bool transient, const QString& requestIdentifier);
  // Whether the passing notice was taken back before it was up; forgets it either way.
  bool settlePassing(const QString& requestIdentifier);

  NotificationLogManager* m_log;
  UserNotificationCenter& m_center;
  // Passing notices on their way to the desktop, and those of them taken back meanwhile: the log
  // then says it never showed. Withdrawals come from any thread.
  std::mutex m_passingMutex;
  QSet<QString> m_passing;
  QSet<QString> m_takenBack;
};
