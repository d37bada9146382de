#pragma once

#include "ui/theme/views/modern_group_box.h"

#include <functional>

class AppSettings;
class RecordingManager;

// The Engine & Quality card: the recording engine, the quality, the format and how a capture
// starts. It looks the same in every host. While a recording runs or is paused the engine,
// quality and format options are dimmed and inert under a notice; the guide buttons and the start
// toggles keep working. Redrawn (soon after, never inside a click) whenever the settings or the
// recording manager change.
class SettingsPopoutEngineAndQualityCard : public ModernGroupBox {
  Q_OBJECT
 public:
  // `isAtLeast4K` answers whether a connected display reaches 3840 × 2160 pixels (default: the
  // displays connected now).
  SettingsPopoutEngineAndQualityCard(AppSettings& settings, RecordingManager& recordingManager,
                                     std::function<bool()> isAtLeast4K = {}, QWidget* parent = nullptr);

  bool canChangeEngineAndQuality() const;
  // Rebuilds at once (the deferred redraw calls it too).
  void reload();

 private:
  void scheduleReload();
  void build();
  QWidget* engineSection();
  QWidget* qualitySection();
  QWidget* formatSection();
  QWidget* startBehaviorSection();

  AppSettings& m_settings;
  RecordingManager& m_manager;
  std::function<bool()> m_isAtLeast4K;
  QWidget* m_body;
  bool m_reloadPending = false;
};
