#include "ui/windows/window_button_layout.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace WindowButtonLayouts {
namespace {

QList<WindowButton> gtkButtons(const QString& side) {
  QList<WindowButton> buttons;
  for (const QString& raw : side.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString name = raw.trimmed();
    std::optional<WindowButton> button;
    if (name == QLatin1String("minimize")) button = WindowButton::minimize;
    else if (name == QLatin1String("maximize")) button = WindowButton::maximize;
    else if (name == QLatin1String("close")) button = WindowButton::close;
    if (button && !buttons.contains(*button)) buttons << *button;
  }
  return buttons;
}

QList<WindowButton> kdeButtons(const QString& letters) {
  QList<WindowButton> buttons;
  for (QChar c : letters) {
    std::optional<WindowButton> button;
    if (c == QLatin1Char('I')) button = WindowButton::minimize;
    else if (c == QLatin1Char('A')) button = WindowButton::maximize;
    else if (c == QLatin1Char('X')) button = WindowButton::close;
    if (button && !buttons.contains(*button)) buttons << *button;
  }
  return buttons;
}

// A button named on both sides stays on the first; a layout without a close button gets one.
WindowButtonLayout closable(WindowButtonLayout layout) {
  layout.trailing.removeIf([&](WindowButton b) { return layout.leading.contains(b); });
  if (!layout.leading.contains(WindowButton::close) && !layout.trailing.contains(WindowButton::close))
    layout.trailing << WindowButton::close;
  return layout;
}

std::optional<QString> iniValue(const QString& path, const QString& key) {
  if (!QFile::exists(path)) return std::nullopt;
  QSettings ini(path, QSettings::IniFormat);
  const QVariant value = ini.value(key);
  if (!value.isValid()) return std::nullopt;
  // A value with a comma reads as a list.
  return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(',')) : value.toString();
}

}  // namespace

WindowButtonLayout standard() { return {{}, {WindowButton::minimize, WindowButton::maximize, WindowButton::close}}; }

WindowButtonLayout fromGtkDecorationLayout(const QString& value) {
  const qsizetype colon = value.indexOf(QLatin1Char(':'));
  if (colon < 0) return closable({gtkButtons(value), {}});
  return closable({gtkButtons(value.left(colon)), gtkButtons(value.mid(colon + 1))});
}

WindowButtonLayout fromKdeButtons(const QString& left, const QString& right) {
  return closable({kdeButtons(left), kdeButtons(right)});
}

WindowButtonLayout read(const QString& configHome, const QString& currentDesktop) {
  if (currentDesktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive)) {
    const QString kwinrc = configHome + QStringLiteral("/kwinrc");
    const auto left = iniValue(kwinrc, QStringLiteral("org.kde.kdecoration2/ButtonsOnLeft"));
    const auto right = iniValue(kwinrc, QStringLiteral("org.kde.kdecoration2/ButtonsOnRight"));
    // Plasma's own defaults where its file leaves them out.
    if (left || right) return fromKdeButtons(left.value_or(QStringLiteral("MS")), right.value_or(QStringLiteral("HIAX")));
    return fromKdeButtons(QStringLiteral("MS"), QStringLiteral("HIAX"));
  }
  for (const char* version : {"gtk-4.0", "gtk-3.0"}) {
    const QString path = configHome + QLatin1Char('/') + QLatin1String(version) + QStringLiteral("/settings.ini");
    if (const auto value = iniValue(path, QStringLiteral("Settings/gtk-decoration-layout")))
      return fromGtkDecorationLayout(*value);
  }
  return standard();
}

const WindowButtonLayout& desktop() {
  static const WindowButtonLayout layout =
      read(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
           qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
  return layout;
}

}  // namespace WindowButtonLayouts
