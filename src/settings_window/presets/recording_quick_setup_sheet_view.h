#pragma once

#include "recording/presets/recording_setup_preset.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>

class AppSettings;
class GlassyButton;
class QLabel;
class QVBoxLayout;
class RecordingManager;

// The Quick Setup window's content: how quick setups work, the presets offered for the selected
// engine and display mode with Apply, the one matching the settings marked "Active", and
// "Restore Pre-Setup Settings". Everything is derived again whenever the settings or the
// recording manager change; changes of settings go through the applicator.
class RecordingQuickSetupSheetView : public QWidget {
  Q_OBJECT
 public:
  RecordingQuickSetupSheetView(AppSettings& settings, RecordingManager& manager,
                               std::optional<bool> interactionEnabledOverride = std::nullopt, QWidget* parent = nullptr);

  std::optional<RecordingPresetEngine> sheetEngine() const;
  QColor accentColor() const;
  bool isInteractionEnabled() const;

  // What is on screen now, for tests and accessibility checks.
  QStringList sectionTitles() const;
  QStringList informationTexts() const;
  QList<GlassyButton*> applyButtons() const { return m_applyButtons; }
  QStringList rowPresetIDs() const { return m_rowIDs; }
  QStringList activeRowIDs() const;
  GlassyButton* restoreButton() const { return m_restore; }
  QLabel* matchCaption() const { return m_matchCaption; }

  void applyPreset(const RecordingSetupPreset& preset);
  void restoreBaseline();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleRebuild();
  void rebuild();
  void startBaselineSession();
  QWidget* makeRow(const RecordingSetupPreset& preset, bool active, bool enabled);

  AppSettings& m_settings;
  RecordingManager& m_manager;
  std::optional<bool> m_override;
  bool m_rebuildPending = false;
  QVBoxLayout* m_info;
  QWidget* m_list;
  QVBoxLayout* m_listLayout;
  QLabel* m_empty;
  GlassyButton* m_restore;
  QLabel* m_matchCaption;
  QWidget* m_restoreArea;
  QList<QWidget*> m_sectionWidgets;
  QList<GlassyButton*> m_applyButtons;
  QStringList m_rowIDs;
  QStringList m_activeIDs;
  QStringList m_sectionTitles;
  QStringList m_infoTexts;
};

// Registers the quickSetup guide window's content (the sheet over the guide windows' settings
// and the shared recording manager); called once at start-up.
namespace RecordingQuickSetupSheetContent {
void registerContent();
}
