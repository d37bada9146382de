#pragma once

#include "settings_window/cards/views/settings_popout_gated_card.h"
#include "ui/controls/views/compact_info_panel.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/themed_buttons.h"

#include <QPointer>

// The Display Setup card: single- or multi-display mode and what each offers. Not for the
// CameraCore engine: then a notice in a window of its own and nothing in the settings window.
// Redrawn when the engine or the display mode changes.
class SettingsPopoutDisplaySetupCard : public SettingsPopoutGatedCard {
  Q_OBJECT
 public:
  explicit SettingsPopoutDisplaySetupCard(AppSettings& settings, QWidget* parent = nullptr);

  // The card's group box ("displaySetupCard"); none while the card does not apply.
  ModernGroupBox* groupBox() const { return m_group; }
  SelectableOptionButton* modeButton(const QString& mode) const;
  CompactInfoPanel* infoPanel() const { return m_panel; }

 protected:
  QWidget* makeShownView() override;

 private:
  QWidget* buildContent();

  QPointer<ModernGroupBox> m_group;
  QPointer<SelectableOptionButton> m_single;
  QPointer<SelectableOptionButton> m_multi;
  QPointer<CompactInfoPanel> m_panel;
};
