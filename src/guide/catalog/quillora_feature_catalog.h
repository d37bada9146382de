#pragma once

#include "guide/catalog/quillora_feature_section.h"
#include "ui/windows/toolkit_host_capability.h"

#include <QList>
#include <functional>
#include <optional>

class AppSettings;
class HotkeyManager;

// What the catalogue reads besides the settings, each asked afresh on every build.
struct FeatureCatalogEnvironment {
  // The printable shortcut of a hot-key action; empty when it has none.
  std::function<QString(const QString& action)> shortcutDisplayString;
  // The window screenshot's shortcut with Alt added; none without a usable window shortcut.
  std::function<std::optional<QString>()> multiWindowCompanionShortcut;
  std::function<bool()> connectedDisplayIsAtLeast4K;
  std::function<bool()> hasParkedCards;
  std::function<bool(ToolkitHostCapability)> isSupported;

  // Shortcuts from `hotkeys`; displays, parked cards and capabilities as they are now.
  static FeatureCatalogEnvironment forHotkeys(const HotkeyManager& hotkeys);
  // The same over the application's shared hot-key manager.
  static FeatureCatalogEnvironment live();
};

// The catalogue of every feature for the settings as they stand: sections in catalogue order,
// each with the items the settings admit. Built afresh on every call; reads only.
namespace QuilloraFeatureCatalog {

QList<QuilloraFeatureSection> sections(const AppSettings& settings);
QList<QuilloraFeatureSection> sections(const AppSettings& settings, const FeatureCatalogEnvironment& environment);

}  // namespace QuilloraFeatureCatalog
