#pragma once

#include "settings/store/setting_enums.h"
#include "settings_window/window/settings_tab_binding.h"
#include "ui/theme/theme_context.h"

#include <QComboBox>
#include <QList>
#include <QToolButton>
#include <QWidget>
#include <functional>

class Scheduler;

// The settings window's toolbar: the row its title bar carries for the tab-bar styles that choose
// tabs there. Its tool buttons show icon, text or both as the row's style says.
class SettingsWindowTitleBarToolbar : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsWindowTitleBarToolbar(QWidget* parent = nullptr);

  Qt::ToolButtonStyle toolButtonStyle() const { return m_style; }
  void setToolButtonStyle(Qt::ToolButtonStyle style);
  bool allowsUserCustomization() const { return m_customizable; }
  void setAllowsUserCustomization(bool allowed) { m_customizable = allowed; }

  // Removes every item, then adds `item` (none: the row stays empty).
  void setItem(QWidget* item);
  QWidget* item() const { return m_item; }

  // A view holding a toolbar outside its own children names it in this property.
  static constexpr const char* kToolbarProperty = "quilloraSettingsWindowToolbar";
  // The toolbar of a window: the one among its descendants, else the one a view in it holds.
  static SettingsWindowTitleBarToolbar* of(QWidget* window);

 signals:
  void toolButtonStyleChanged(Qt::ToolButtonStyle style);

 private:
  Qt::ToolButtonStyle m_style = Qt::ToolButtonTextBesideIcon;
  bool m_customizable = true;
  QWidget* m_item = nullptr;
};

// The balanced style's section pop-up. It tracks the selection it is given and reports the
// user's pick: first through `onSelect`, then, one main-queue turn later, through the binding.
// While it moves its own selection it ignores its own action until one turn later.
class SettingsWindowBalancedTabPopUpButton : public QComboBox {
  Q_OBJECT
 public:
  SettingsWindowBalancedTabPopUpButton(SettingsTabBinding selection, std::function<void(SettingsTab)> onSelect,
                                       Scheduler& scheduler, QWidget* parent = nullptr);

  // The hosting view changed: take the newest binding and action, then show the selection.
  void updateHost(SettingsTabBinding selection, std::function<void(SettingsTab)> onSelect);
  // Moves the shown item to the selection (About: leaves it).
  void synchroniseSelection();
  bool isSyncingSelection() const { return m_isSyncingSelection; }
  // The pop-up's action: the user picked item `index`.
  void selectionChanged(int index);

 private:
  SettingsTabBinding m_selection;
  std::function<void(SettingsTab)> m_onSelect;
  Scheduler& m_scheduler;
  bool m_isSyncingSelection = false;
};

// The pop-up between 120 and 200 pixels wide, named "Settings section" for assistive technology
// and described by the selected tab's title.
class SettingsWindowBalancedTabPicker : public QWidget {
  Q_OBJECT
 public:
  SettingsWindowBalancedTabPicker(SettingsTabBinding selection, std::function<void(SettingsTab)> onSectionSelected,
                                  Scheduler& scheduler, QWidget* parent = nullptr);
  SettingsWindowBalancedTabPopUpButton* popUpButton() const { return m_popUp; }
  void selectionDidChange();

 private:
  SettingsTabBinding m_selection;
  SettingsWindowBalancedTabPopUpButton* m_popUp = nullptr;
};

// The colours of one icon of the light bar.
struct SettingsWindowLightTabIconLook {
  QColor tint;
  std::optional<QColor> background;  // rounded pill behind a selected icon
  std::optional<QColor> underline;   // 2-pixel bar under a selected icon (high contrast)
  QFont::Weight weight = QFont::Medium;

  static SettingsWindowLightTabIconLook of(const ThemeContext& ctx, bool selected);
};

// The light style's row of seven icon buttons; high contrast puts it on a surface of its own.
class SettingsWindowLightTabIconBar : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsWindowLightTabIconBar(SettingsTabBinding selection, QWidget* parent = nullptr);
  QList<QToolButton*> buttons() const { return m_buttons; }
  QToolButton* button(SettingsTab tab) const;
  SettingsTab selection() const { return m_selection.value(); }
  void selectionDidChange();
  void setToolButtonStyle(Qt::ToolButtonStyle style);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void applyThemePadding();

  SettingsTabBinding m_selection;
  QList<QToolButton*> m_buttons;
};

// Fills the toolbar for a tab-bar style: the section pop-up for `balanced`, the icon bar for
// `light`, nothing for the others.
namespace SettingsWindowTitleBarToolbarModifier {
void apply(SettingsWindowTitleBarToolbar& toolbar, QuilloraSettingsWindowTabBarStyle tabBarStyle,
           SettingsTabBinding selectedTab, std::function<void(SettingsTab)> onBalancedSectionSelected,
           Scheduler& scheduler);
// Tells the item in the toolbar that the selection changed elsewhere.
void selectionDidChange(SettingsWindowTitleBarToolbar& toolbar);
}  // namespace SettingsWindowTitleBarToolbarModifier

// How the tool buttons of a tab-bar style show: text only (balanced), icon only (light,
// underline), icon and text (standard, glassy).
Qt::ToolButtonStyle settingsWindowToolbarDisplayMode(QuilloraSettingsWindowTabBarStyle style);
// Sets the window's toolbar (when it has a visible one) to that mode with customisation off. A
// call made while one runs for the same window does nothing.
void applySettingsWindowToolbarDisplayMode(QWidget* window, QuilloraSettingsWindowTabBarStyle style);
