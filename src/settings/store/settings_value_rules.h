#pragma once

// Value rules shared by the camera, display, interface and toolkit key groups: clamps, closed
// lists of texts, colours stored as text. Included by settings_keys_*.cpp only.

#include "platform/foundation/user_defaults.h"
#include "settings/store/setting_descriptor.h"
#include "settings/store/setting_enums.h"

#include <QColor>
#include <QString>
#include <initializer_list>

namespace SettingRules {

// Raised to the lower bound first, then lowered to the upper bound: a value that is not a
// number ends at the lower bound.
inline double clamp(double value, double lower, double upper) {
  const double raised = value >= lower ? value : lower;
  return raised <= upper ? raised : upper;
}

// Normaliser: any difference from the clamped value counts.
template <double Lower, double Upper>
QVariant clampExactly(const QVariant& value) {
  return clamp(value.toDouble(), Lower, Upper);
}

// Normaliser: a value within 1e-9 of its clamped form is kept as it is.
template <double Lower, double Upper>
QVariant clampBeyondTolerance(const QVariant& value) {
  const double v = value.toDouble();
  const double clamped = clamp(v, Lower, Upper);
  return !(std::abs(clamped - v) <= 1e-9) ? QVariant(clamped) : QVariant(v);
}

// Loader: the stored number (or the default when missing or not a number), clamped, not
// written back.
template <const char* Key, double Default, double Lower, double Upper>
QVariant loadClamped(AppSettings&, UserDefaults& defaults) {
  return clamp(defaults.doubleOr(QLatin1String(Key), Default), Lower, Upper);
}

// The text when it is one of the cases, else the first case.
QString caseOrFirst(const QString& text, std::initializer_list<const char*> cases);
// The same over an enumeration's cases (setting_enums.h).
template <class Enumeration>
QString caseOrFirst(const QString& text) {
  return caseName(caseNamedOrFirst<Enumeration>(text));
}

// Colours are kept as "#RRGGBBAA" text, in memory and in user defaults.
QString colorText(const QColor& color);
// Nothing for text that is not "#RRGGBBAA" (or "#RRGGBB").
std::optional<QColor> colorFromText(const QString& text);

}  // namespace SettingRules
