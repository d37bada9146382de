#include "app/settings_trouble_notices.h"

#include "notifications/notification_helper.h"
#include "platform/foundation/scheduler.h"

#include <QList>
#include <QMutex>

namespace SettingsTroubleNotices {

Notice noticeFor(const UserDefaults::Trouble& trouble) {
  if (trouble.kind == UserDefaults::Trouble::Kind::unsaved) {
    return {QStringLiteral("Settings Cannot Be Saved"),
            QStringLiteral("Quillora could not save its settings to %1: %2. Your changes last until Quillora quits, "
                           "unless a later change can be saved: that saves them all.")
                .arg(trouble.filePath, trouble.reason)};
  }
  if (!trouble.setAsidePath.isEmpty()) {
    return {QStringLiteral("Settings Could Not Be Read"),
            QStringLiteral("Quillora’s settings file was damaged. It was set aside as %1, and every setting is "
                           "back to its default.")
                .arg(trouble.setAsidePath)};
  }
  return {QStringLiteral("Settings Could Not Be Read"),
          QStringLiteral("Quillora could not read its settings file %1 (%2). Every setting is at its default.")
              .arg(trouble.filePath, trouble.reason)};
}

namespace {

QMutex waitingLock;
QList<Notice> waiting;

// Sends the notices not sent yet, in the order their troubles came. Main thread.
void sendWaiting() {
  QList<Notice> now;
  {
    QMutexLocker locker(&waitingLock);
    now.swap(waiting);
  }
  for (const Notice& notice : now) NotificationHelper::shared().showNotification(notice.title, notice.body, true);
}

}  // namespace

void install() {
  UserDefaults::setTroubleHandler([](const UserDefaults::Trouble& trouble) {
    // The store's lock is held here: the notice goes out from the interface thread's next turn,
    // or sooner from saveAndTellNow().
    {
      QMutexLocker locker(&waitingLock);
      waiting.append(noticeFor(trouble));
    }
    Scheduler::main().async([] { sendWaiting(); });
  });
}

void saveAndTellNow() {
  UserDefaults::synchronizeAll();
  sendWaiting();
}

}  // namespace SettingsTroubleNotices
