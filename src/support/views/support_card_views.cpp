#include "support/views/support_card_views.h"

#include <QHash>

namespace {

QHash<int, SupportCardViews::Factory>& supportCardFactories() {
  static QHash<int, SupportCardViews::Factory> factories;
  return factories;
}

}  // namespace

namespace SupportCardViews {

void setFactory(Card card, Factory factory) { supportCardFactories().insert(int(card), std::move(factory)); }

bool hasFactory(Card card) { return static_cast<bool>(supportCardFactories().value(int(card))); }

QWidget* make(Card card) {
  const Factory factory = supportCardFactories().value(int(card));
  return factory ? factory() : nullptr;
}

}  // namespace SupportCardViews
