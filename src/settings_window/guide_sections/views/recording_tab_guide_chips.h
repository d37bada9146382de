#pragma once

#include "settings_window/guide_sections/recording_tab_guide_chips_table.h"
#include "ui/theme/quillora_ui_theme_definition.h"

#include <QList>
#include <QWidget>

class AppSettings;
class GuideChipButton;
class GuideChipFlowLayout;

// The "Guides" row of the engine-and-quality card: chips that open the Quick Setup window, the
// engine-comparison panel, the display-and-quality chooser and the All Displays guide. Which
// chips exist follows the engine and the all-displays recording mode at once; the icons follow
// the theme. Quick setup is inert at half opacity while `isQuickSetupEnabled` is false (a
// recording is active or paused).
class RecordingTabGuidesSection : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSpacing = 8;

  RecordingTabGuidesSection(AppSettings& settings, bool isQuickSetupEnabled, QWidget* parent = nullptr);

  bool isQuickSetupEnabled() const { return m_isQuickSetupEnabled; }
  void setQuickSetupEnabled(bool enabled);
  QList<GuideChipButton*> chips() const { return m_chips; }
  // The chip with that label, or none.
  GuideChipButton* chip(const QString& label) const;
  QuilloraSettingsIconMode iconMode() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuild();
  static void open(RecordingTabGuideChips::Chip chip);

  AppSettings& m_settings;
  bool m_isQuickSetupEnabled;
  GuideChipFlowLayout* m_flow = nullptr;
  QList<GuideChipButton*> m_chips;
};
