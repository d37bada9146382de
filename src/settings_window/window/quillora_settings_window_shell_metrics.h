#pragma once

#include "settings/store/setting_enums.h"

#include <optional>

// The measurements and switches each frame style gives the settings window's shell: the rounded
// panel the tabs sit in, its border, its shadow and the brightness of the backdrop behind it.
struct QuilloraSettingsWindowShellMetrics {
  double cornerRadius = 0;
  double padding = 0;
  bool useShellGradients = false;
  bool useDoubleShadow = false;
  bool useSingleShadow = false;  // only when useDoubleShadow is off
  std::optional<double> backdropBrightnessDelta;
  bool shellFillUsesControlBackground = false;
  double borderStrokeWidth = 1;
  bool useGradientRimStroke = false;
  bool usePrimaryOpacityBorder = false;

  bool operator==(const QuilloraSettingsWindowShellMetrics&) const = default;

  // The fixed column of the frame style.
  static QuilloraSettingsWindowShellMetrics of(QuilloraSettingsWindowStyle style);
};
