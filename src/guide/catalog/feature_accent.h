#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// The tint of a catalogue section or item. Order matters: it is the order of allCases() and the
// position rule walks it.
enum class FeatureAccent { blue, teal, green, orange, red, purple, pink, yellow, indigo, mint, cyan, gray };

inline size_t qHash(FeatureAccent accent, size_t seed = 0) noexcept { return ::qHash(int(accent), seed); }

namespace FeatureAccents {

const QList<FeatureAccent>& allCases();
QString name(FeatureAccent accent);  // the case name, "blue"
// The standard colour of that name as the colour-vision settings show it now.
QColor color(FeatureAccent accent);
// The accent of the item at a zero-based position among the items present in its section:
// allCases()[n mod 12], or the next case when the item before has that very accent.
FeatureAccent forItem(int position, std::optional<FeatureAccent> previous);

}  // namespace FeatureAccents
