#include "guide/catalog/feature_access_path.h"

#include <QHashFunctions>

size_t qHash(const FeatureAccessStep& step, size_t seed) noexcept {
  QtPrivate::QHashCombine combine;
  seed = combine(seed, step.id);
  seed = combine(seed, step.label);
  if (step.symbolName) {
    seed = combine(seed, 1);
    return combine(seed, *step.symbolName);
  }
  return combine(seed, 0);
}
