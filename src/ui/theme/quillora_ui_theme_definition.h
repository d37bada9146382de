#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// A theme's look for one colour scheme: plain values, compared field by field, rebuilt on every
// request (colour-vision changes show on the next paint) and never stored.

enum class ColorScheme { light, dark };

enum class QuilloraUIThemeChromeProfile {
  modernDecorated,
  classicDecorated,
  folioEditorial,
  flatAccent,
  essentialOutline,
  terraceLayered,
  highContrast
};

enum class QuilloraUIThemeTogglePresentation { pill, classicPill, rectTrack, borderedSwitch };

enum class QuilloraSettingsIconMode { decorated, performance, essential };

struct QuilloraUIThemeColors {
  QColor windowBackground;
  QColor sidebarBackground;
  QColor cardBackground;
  QColor primaryText;
  QColor secondaryText;
  QColor accent;
  QColor toggleOn;
  QColor sidebarSelectionFill;
  QColor sidebarSelectionText;
  QColor border;
  QColor divider;
  std::optional<QColor> sectionHeaderForeground;
  bool operator==(const QuilloraUIThemeColors&) const = default;
};

struct QuilloraUIThemeSpacing {
  double windowPad = 0;
  double contentPad = 0;
  double cardRadius = 0;
  double insetCardRadius = 0;
  double controlRadius = 0;
  double outerShellCornerRadius = 0;
  bool operator==(const QuilloraUIThemeSpacing&) const = default;
};

struct QuilloraUIThemeBorders {
  double cardStrokeWidth = 0;
  double insetStrokeWidth = 0;
  double controlStrokeWidth = 0;
  double accentRimStrokeWidth = 0;
  bool usesOutlineOnly = false;
  bool operator==(const QuilloraUIThemeBorders&) const = default;
};

struct QuilloraUIThemeShadowLayer {
  double opacity = 0;
  double radius = 0;
  double x = 0;
  double y = 0;
  bool usesAccentTint = false;
  bool operator==(const QuilloraUIThemeShadowLayer&) const = default;
};

struct QuilloraUIThemeShadows {
  QList<QuilloraUIThemeShadowLayer> layers;
  bool operator==(const QuilloraUIThemeShadows&) const = default;
};

struct QuilloraUIThemeEffects {
  bool usesBlur = false;
  bool usesTransparency = false;
  bool usesGradients = false;
  bool usesAnimations = false;
  bool showsDecorativeIcons = false;
  bool usesMonospaceLabels = false;
  bool usesUppercaseSidebarLabels = false;
  bool usesBoldSectionHeaders = false;
  QuilloraUIThemeTogglePresentation togglePresentation = QuilloraUIThemeTogglePresentation::pill;
  bool usesClassicIconBadge = false;
  QuilloraSettingsIconMode settingsIconMode = QuilloraSettingsIconMode::decorated;
  bool operator==(const QuilloraUIThemeEffects&) const = default;
};

struct QuilloraUIThemeDefinition {
  QuilloraUIThemeChromeProfile chromeProfile = QuilloraUIThemeChromeProfile::modernDecorated;
  QuilloraUIThemeColors colors;
  QuilloraUIThemeSpacing spacing;
  QuilloraUIThemeBorders borders;
  QuilloraUIThemeShadows shadows;
  QuilloraUIThemeEffects effects;
  bool ignoresSystemColorScheme = false;
  bool operator==(const QuilloraUIThemeDefinition&) const = default;
};

// Colour x "at p %": its opacity multiplied by p/100.
inline QColor atPercent(const QColor& color, double percent) {
  QColor c = color;
  c.setAlphaF(float(color.alphaF() * percent / 100.0));
  return c;
}

// The opaque sRGB colour of a hexadecimal text: characters that are not letters or digits are
// trimmed from both ends ("#0b0d0f" reads as 0B0D0F), only the low 24 bits count, and a text
// that is no hexadecimal number gives black.
QColor colorFromHex(const QString& text);

// The one empty shadow list every shadowless theme shares.
const QList<QuilloraUIThemeShadowLayer>& emptyShadowLayers();

// A chrome profile hashes as its raw value (the case name).
size_t qHash(QuilloraUIThemeChromeProfile profile, size_t seed = 0) noexcept;

// sRGB components 0…1 at full opacity.
inline QColor srgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.0f); }
