#pragma once

#include "ui/windows/toolkit_host_capability.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The built-in tools the launcher lists, in its order.
enum class QuilloraToolID { mediaStudio, magnifier, textToSpeech };

namespace QuilloraToolIDs {

QList<QuilloraToolID> allCases();
QString rawValue(QuilloraToolID tool);  // the case name
std::optional<QuilloraToolID> fromRawValue(const QString& raw);
QString sectionTitle(QuilloraToolID tool);  // "Media & Archives", "Magnification", "Accessibility"
// The host capability the tool needs; none for the Media Studio.
std::optional<ToolkitHostCapability> requiredCapability(QuilloraToolID tool);
QString iconName(QuilloraToolID tool);
QColor accent(QuilloraToolID tool);  // mint, blue, green (before the colour-vision mapping)
QString title(QuilloraToolID tool);
QString subtitle(QuilloraToolID tool);
QString trailingSymbol(QuilloraToolID tool);
// "Toggle Magnifier overlay"; "Open " and the title for the others.
QString accessibilityLabel(QuilloraToolID tool);

struct Section {
  QString label;
  QList<QuilloraToolID> tools;
  bool operator==(const Section&) const = default;
};
// The tools whose capability is among `capabilities`, neighbours with the same section title
// grouped, in order; empty when none is left.
QList<Section> toolSections(const QSet<ToolkitHostCapability>& capabilities);

}  // namespace QuilloraToolIDs
