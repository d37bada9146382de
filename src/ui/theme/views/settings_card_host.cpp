#include "ui/theme/views/settings_card_host.h"

#include <QVariant>
#include <QWidget>

namespace SettingsCardHost {
namespace {
const char* const kHostModeProperty = "quilloraSettingsCardPopoutHostMode";
const char* const kHostedCardProperty = "quilloraSettingsSliceHostedPopoutCardID";

QVariant nearest(const QWidget* widget, const char* name) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant value = w->property(name);
    if (value.isValid()) return value;
  }
  return {};
}
}  // namespace

void setHostMode(QWidget* content, SettingsCardPopoutHostMode mode) {
  content->setProperty(kHostModeProperty, int(mode));
}

void setHostedCardID(QWidget* content, const std::optional<QString>& cardID) {
  // An empty text marks "none here", which also hides a card id set further up.
  content->setProperty(kHostedCardProperty, cardID.value_or(QString()));
}

SettingsCardPopoutHostMode hostMode(const QWidget* widget) {
  const QVariant value = nearest(widget, kHostModeProperty);
  const int mode = value.isValid() ? value.toInt() : 0;
  if (mode < 0 || mode > int(SettingsCardPopoutHostMode::undockedCompanion)) return SettingsCardPopoutHostMode::fullSettings;
  return SettingsCardPopoutHostMode(mode);
}

std::optional<QString> hostedCardID(const QWidget* widget) {
  const QString id = nearest(widget, kHostedCardProperty).toString();
  if (id.isEmpty()) return std::nullopt;
  return id;
}

}  // namespace SettingsCardHost
