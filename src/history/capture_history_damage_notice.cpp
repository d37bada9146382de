#include "history/capture_history_damage_notice.h"

#include "platform/foundation/log.h"
#include "platform/foundation/uuid.h"

namespace CaptureHistoryDamageNotice {

UserNotificationContent content(const HistoryFileStore::DamageNotice& notice) {
  UserNotificationContent banner;
  banner.title = QStringLiteral("Capture history repaired");
  const QString kept = notice.keptRecords == 1 ? QStringLiteral("the 1 capture")
                                               : QStringLiteral("the %1 captures").arg(notice.keptRecords);
  banner.body = notice.keptRecords > 0
                    ? QStringLiteral("Part of the list of your recent captures could not be read. Quillora kept %1 "
                                     "it could read. Your files themselves are untouched.")
                          .arg(kept)
                    : QStringLiteral("The list of your recent captures could not be read. Your files themselves are "
                                     "untouched.");
  if (notice.asidePath)
    banner.body += QStringLiteral(" The damaged list was saved as \u201C%1\u201D.").arg(*notice.asidePath);
  return banner;
}

void presentIfRepaired(HistoryFileStore& store, UserNotificationCenter& center) {
  const auto notice = store.takeDamageNotice();
  if (!notice) return;
  center.add(Uuid::make(), content(*notice), [](const QString& error) {
    if (!error.isEmpty()) qlog(QStringLiteral("⚠️ Capture history repair banner not shown: ") + error);
  });
}

}  // namespace CaptureHistoryDamageNotice
