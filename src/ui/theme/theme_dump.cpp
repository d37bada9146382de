#include "ui/theme/theme_dump.h"

#include "ui/theme/quillora_semantic_theme_colors.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ThemeDump {

QString colorText(const QColor& color) {
  const QColor c = color.toRgb();
  return QString::asprintf("#%02X%02X%02X%02X", c.red(), c.green(), c.blue(), c.alpha());
}

QJsonObject toJson(QuilloraUITheme theme, ColorScheme scheme) {
  using namespace QuilloraUIThemes;
  const QuilloraUIThemeDefinition d = definition(theme, scheme);
  const QuilloraUIThemeColors& c = d.colors;

  QJsonObject colors{{"windowBackground", colorText(c.windowBackground)},
                     {"sidebarBackground", colorText(c.sidebarBackground)},
                     {"cardBackground", colorText(c.cardBackground)},
                     {"primaryText", colorText(c.primaryText)},
                     {"secondaryText", colorText(c.secondaryText)},
                     {"accent", colorText(c.accent)},
                     {"toggleOn", colorText(c.toggleOn)},
                     {"sidebarSelectionFill", colorText(c.sidebarSelectionFill)},
                     {"sidebarSelectionText", colorText(c.sidebarSelectionText)},
                     {"border", colorText(c.border)},
                     {"divider", colorText(c.divider)},
                     {"sectionHeaderForeground",
                      c.sectionHeaderForeground ? QJsonValue(colorText(*c.sectionHeaderForeground)) : QJsonValue()}};
  const QuilloraUIThemeSpacing& s = d.spacing;
  QJsonObject spacing{{"windowPad", s.windowPad},         {"contentPad", s.contentPad},
                      {"cardRadius", s.cardRadius},       {"insetCardRadius", s.insetCardRadius},
                      {"controlRadius", s.controlRadius}, {"outerShellCornerRadius", s.outerShellCornerRadius}};
  const QuilloraUIThemeBorders& b = d.borders;
  QJsonObject borders{{"cardStrokeWidth", b.cardStrokeWidth},
                      {"insetStrokeWidth", b.insetStrokeWidth},
                      {"controlStrokeWidth", b.controlStrokeWidth},
                      {"accentRimStrokeWidth", b.accentRimStrokeWidth},
                      {"usesOutlineOnly", b.usesOutlineOnly}};
  QJsonArray shadows;
  for (const QuilloraUIThemeShadowLayer& l : d.shadows.layers)
    shadows.append(QJsonObject{
        {"opacity", l.opacity}, {"radius", l.radius}, {"x", l.x}, {"y", l.y}, {"usesAccentTint", l.usesAccentTint}});
  const QuilloraUIThemeEffects& e = d.effects;
  QJsonObject effects{{"usesBlur", e.usesBlur},
                      {"usesTransparency", e.usesTransparency},
                      {"usesGradients", e.usesGradients},
                      {"usesAnimations", e.usesAnimations},
                      {"showsDecorativeIcons", e.showsDecorativeIcons},
                      {"usesMonospaceLabels", e.usesMonospaceLabels},
                      {"usesUppercaseSidebarLabels", e.usesUppercaseSidebarLabels},
                      {"usesBoldSectionHeaders", e.usesBoldSectionHeaders},
                      {"togglePresentation", rawValue(e.togglePresentation)},
                      {"usesClassicIconBadge", e.usesClassicIconBadge},
                      {"settingsIconMode", rawValue(e.settingsIconMode)}};

  QJsonObject semantic;
  const QuilloraSemanticThemeColors k = QuilloraSemanticThemeColors::resolve(d, scheme);
  for (const QuilloraSemanticThemeColorField& field : quilloraSemanticThemeColorFields())
    semantic.insert(QLatin1String(field.name), colorText(k.*field.member));

  return QJsonObject{{"theme", rawValue(theme)},
                     {"colorScheme", rawValue(scheme)},
                     {"supportsColorblindMode", supportsColorblindMode(theme)},
                     {"definition", QJsonObject{{"chromeProfile", rawValue(d.chromeProfile)},
                                                {"colors", colors},
                                                {"spacing", spacing},
                                                {"borders", borders},
                                                {"shadows", shadows},
                                                {"effects", effects},
                                                {"ignoresSystemColorScheme", d.ignoresSystemColorScheme}}},
                     {"semanticColors", semantic}};
}

QByteArray toText(QuilloraUITheme theme, ColorScheme scheme) {
  return QJsonDocument(toJson(theme, scheme)).toJson(QJsonDocument::Indented);
}

QString fileName(QuilloraUITheme theme, ColorScheme scheme) {
  return QuilloraUIThemes::rawValue(theme) + QLatin1Char('-') + QuilloraUIThemes::rawValue(scheme) +
         QStringLiteral(".json");
}

}  // namespace ThemeDump
