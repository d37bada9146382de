#pragma once

#include "settings_window/window/settings_tab_binding.h"
#include "ui/theme/theme_context.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

// The colours of the in-window strip under a theme and scheme.
struct SettingsWindowInWindowTabStripColors {
  QColor trackFill;
  QColor dividerColor;
  QColor selectedForeground;
  QColor foreground;
  std::optional<QColor> selectedPillFill;    // none: no pill (high contrast)
  std::optional<QColor> selectedPillBorder;  // 1 pixel inside the pill's edge
  std::optional<QColor> selectedUnderline;   // 2 pixels along the bottom (high contrast)
  QColor pillShadow;

  static SettingsWindowInWindowTabStripColors of(const ThemeContext& ctx);
};

class SettingsWindowInWindowTabButton;

// The "underline" tab-bar style's row of seven equal tab buttons on a rounded track, with a
// one-pixel rule under it. A click assigns its tab through the binding; the selected look
// follows the binding alone (About marks none).
class SettingsWindowInWindowTabStrip : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTrackHeight = 38;
  static constexpr int kSideInset = 12;

  explicit SettingsWindowInWindowTabStrip(SettingsTabBinding selection, QWidget* parent = nullptr);

  SettingsTab selection() const { return m_selection.value(); }
  QList<QAbstractButton*> buttons() const;
  QAbstractButton* button(SettingsTab tab) const;
  // Redraws the selected look after the selection changed elsewhere.
  void selectionDidChange();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOutButtons();

  SettingsTabBinding m_selection;
  QList<SettingsWindowInWindowTabButton*> m_buttons;
};
