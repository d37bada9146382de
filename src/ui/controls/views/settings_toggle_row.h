#pragma once

#include "ui/controls/settings_bindings.h"
#include "ui/theme/views/glassy_toggle_style.h"

#include <QWidget>

class QAbstractButton;
class QGridLayout;
class SettingsText;

// A switch with a bold title and its explanation (the blurb). The blurb stands beside the title
// line (at most 340 wide) when the row's width holds both at their ideal widths, and under it
// otherwise; the choice is made again at every resize. The switch carries the title as its
// accessible name and the blurb as its description, and writes the binding only when the user
// flips it.
class SettingsToggleRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBlurbMaxWidth = 340;
  static constexpr int kColumnSpacing = 14;

  SettingsToggleRow(const QString& title, const QString& blurb, BoolBinding isOn,
                    ToggleStyle toggleStyle = GlassyToggleStyle{}, QWidget* parent = nullptr);

  bool isSideBySide() const { return m_sideBySide; }
  QAbstractButton* toggle() const { return m_switch; }
  SettingsText* titleText() const { return m_title; }
  SettingsText* blurbText() const { return m_blurb; }
  // The width the side-by-side layout needs: insets, title line, spacing and the blurb's ideal
  // width up to 340.
  int sideBySideIdealWidth() const;
  // Shows the bound value again.
  void reload();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeBlurb(bool sideBySide);

  BoolBinding m_isOn;
  QWidget* m_titleLine;
  SettingsText* m_title;
  SettingsText* m_blurb;
  QAbstractButton* m_switch;
  QGridLayout* m_grid;
  bool m_sideBySide = false;
  bool m_placed = false;
};
