#pragma once

#include <QList>
#include <QString>
#include <optional>

// One step of a breadcrumb, labelled exactly as the control or place is in the application.
struct FeatureAccessStep {
  QString id;
  QString label;
  std::optional<QString> symbolName;
  bool operator==(const FeatureAccessStep&) const = default;
};

size_t qHash(const FeatureAccessStep& step, size_t seed = 0) noexcept;

// How to reach a feature: the breadcrumb, first step first, and a note when the feature is
// hidden, conditional or needs a setting first.
struct FeatureAccessPath {
  std::optional<QString> visibilityNote;
  QList<FeatureAccessStep> steps;
  bool operator==(const FeatureAccessPath&) const = default;
};
