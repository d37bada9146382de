#pragma once

#include <QColor>
#include <QString>
#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QWidget;
class SelectableOptionButton;

// The pieces the settings cards are drawn from.
namespace SettingsCardParts {

// A full-width option button (the label centred across the button, so a row's buttons share its
// width): rounded 10, accent fill shown; a click runs `onTap`. Accessibility value "On"/"Off".
SelectableOptionButton* optionButton(const QString& label, const QColor& accent, bool selected,
                                     std::function<void()> onTap, QWidget* parent = nullptr);
// A row of widgets 8 apart.
QHBoxLayout* optionRow();
// A headline section title in the primary colour.
QWidget* sectionHeader(const QString& text, QWidget* parent = nullptr);
// The small "eye" button that opens a guide panel: 24 × 24, secondary colour.
QWidget* guideButton(const QString& help, const QString& accessibleName, std::function<void()> onTap,
                     QWidget* parent = nullptr);
// Disabled and dimmed to 0.75 while `locked` (no pointer input reaches it).
void setLocked(QWidget* section, bool locked);
// A divider with 4 of space above and below.
void addSpacedDivider(QBoxLayout* column);

}  // namespace SettingsCardParts

// The label of an option button: the text centred across the button's full width.
QString settingsSegmentLabel(const char* textKey);
