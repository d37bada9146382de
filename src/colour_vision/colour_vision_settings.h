#pragma once

#include "colour_vision/colour_vision_mapping.h"

#include <QMetaObject>
#include <functional>

class AppSettings;
class QObject;

// The mapping's view of the settings store.
ColorVisionSettings colorVisionSettingsFrom(const AppSettings& settings);

// Points the one-argument mapping functions at `settings` (at start-up: AppSettings::shared()).
void useSettingsForColorVision(const AppSettings& settings);

// Calls `onChange` after any of the six settings the mapping depends on changed (not for the
// current values), so that a view hierarchy can redraw with the new colours. Lives as long as
// `context`.
QMetaObject::Connection colorVisionChangeObserver(AppSettings& settings, QObject* context,
                                                  std::function<void()> onChange);
