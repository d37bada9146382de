#include "guide/catalog/feature_accent.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"

namespace FeatureAccents {

const QList<FeatureAccent>& allCases() {
  using A = FeatureAccent;
  static const QList<A> cases{A::blue,   A::teal,   A::green,  A::orange, A::red,  A::purple,
                              A::pink,   A::yellow, A::indigo, A::mint,   A::cyan, A::gray};
  return cases;
}

QString name(FeatureAccent accent) {
  static const char* const names[] = {"blue",   "teal",   "green",  "orange", "red",  "purple",
                                      "pink",   "yellow", "indigo", "mint",   "cyan", "gray"};
  return QString::fromLatin1(names[int(accent)]);
}

QColor color(FeatureAccent accent) {
  using A = FeatureAccent;
  QColor base;
  switch (accent) {
    case A::blue: base = SystemColors::blue(); break;
    case A::teal: base = SystemColors::teal(); break;
    case A::green: base = SystemColors::green(); break;
    case A::orange: base = SystemColors::orange(); break;
    case A::red: base = SystemColors::red(); break;
    case A::purple: base = SystemColors::purple(); break;
    case A::pink: base = SystemColors::pink(); break;
    case A::yellow: base = SystemColors::yellow(); break;
    case A::indigo: base = SystemColors::indigo(); break;
    case A::mint: base = SystemColors::mint(); break;
    case A::cyan: base = SystemColors::cyan(); break;
    case A::gray: base = SystemColors::gray(); break;
  }
  return colorblindAdjustedColor(base);
}

FeatureAccent forItem(int position, std::optional<FeatureAccent> previous) {
  const QList<FeatureAccent>& cases = allCases();
  const int count = int(cases.size());
  const int n = ((position % count) + count) % count;
  const FeatureAccent candidate = cases.at(n);
  if (previous && *previous == candidate) return cases.at((n + 1) % count);
  return candidate;
}

}  // namespace FeatureAccents
