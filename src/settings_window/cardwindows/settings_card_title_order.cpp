#include "settings_window/cardwindows/settings_card_title_order.h"

#include <QCollator>
#include <algorithm>

namespace SettingsCardTitleOrder {

QList<SettingsPopoutCardID> sorted(QList<SettingsPopoutCardID> cards) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(cards.begin(), cards.end(), [&collator](SettingsPopoutCardID a, SettingsPopoutCardID b) {
    return collator.compare(SettingsPopoutCardIDs::title(a), SettingsPopoutCardIDs::title(b)) < 0;
  });
  return cards;
}

}  // namespace SettingsCardTitleOrder
