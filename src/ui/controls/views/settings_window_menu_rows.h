#pragma once

#include "ui/controls/settings_bindings.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QuilloraOutsideClickDismissMonitor;
class Scheduler;
class SelectableOptionButton;
class SettingsText;

// The rows of the "Settings Window & Menu" page. Headings, Off/On rows and group labels indent
// their content 28 from the page's edges; the control label takes its container's indentation.

// The help popover of a section: the section's title over its explanation, 240 to 340 wide. A
// tool-tip frame that takes no focus, so the pointer can move onto it from the button.
class SettingsWindowMenuSectionHelpPopover : public QFrame {
  Q_OBJECT
 public:
  SettingsWindowMenuSectionHelpPopover(const QString& sectionTitle, const QString& text, QWidget* parent = nullptr);
  SettingsText* titleText() const { return m_title; }
  SettingsText* bodyText() const { return m_text; }

 signals:
  void hoveredChanged(bool hovered);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  SettingsText* m_title;
  SettingsText* m_text;
};

// The question mark beside a section heading. Hovering shows the popover; leaving the button and
// the popover closes it 0.3 s later unless the pointer came back or a click pinned it. A click
// pins it; a second click unpins it (it then stays only while the pointer is over the button). A
// click elsewhere in the application closes it and clears every flag.
class SettingsWindowMenuSectionHelpButton : public QToolButton {
  Q_OBJECT
 public:
  static constexpr int kCloseCheckMs = 300;
  SettingsWindowMenuSectionHelpButton(const QString& sectionTitle, const QString& helpText, const QColor& accentColor,
                                      Scheduler& scheduler, QWidget* parent = nullptr);
  ~SettingsWindowMenuSectionHelpButton() override;

  bool isPopoverPresented() const { return m_popoverPresented; }
  bool isPinnedByClick() const { return m_pinnedByClick; }
  bool isButtonHovered() const { return m_buttonHovered; }
  bool isPopoverHovered() const { return m_popoverHovered; }
  SettingsWindowMenuSectionHelpPopover* popover() const { return m_popover; }
  // The question mark's colour: the accent, or the system orange when the accent counts as brown.
  QColor iconColor() const;
  // The same handling the pointer and the popover cause; public for the popover and for tests.
  void setButtonHovered(bool hovered);
  void setPopoverHovered(bool hovered);
  // The popover was dismissed from outside (a click elsewhere).
  void popoverDismissed();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void clickedButton();
  void scheduleCloseCheck();
  void setPopoverPresented(bool presented);

  QString m_sectionTitle;
  QString m_helpText;
  QColor m_accent;
  Scheduler& m_scheduler;
  QPointer<SettingsWindowMenuSectionHelpPopover> m_popover;
  QuilloraOutsideClickDismissMonitor* m_dismissMonitor;
  bool m_popoverPresented = false;
  bool m_pinnedByClick = false;
  bool m_buttonHovered = false;
  bool m_popoverHovered = false;
};

// A section's heading: the bold title and its help button, padded 28 horizontally and
// `topPadding` at the top.
class SettingsWindowMenuSectionHeading : public QWidget {
  Q_OBJECT
 public:
  SettingsWindowMenuSectionHeading(const QString& title, const QString& helpText, const QColor& accentColor,
                                   int topPadding, QWidget* parent = nullptr);
  SettingsText* titleText() const { return m_title; }
  SettingsWindowMenuSectionHelpButton* helpButton() const { return m_help; }
  // A heading whose help text quotes shortcuts sets it again when they change.
  void setHelpText(const QString& helpText);

 private:
  SettingsText* m_title;
  SettingsWindowMenuSectionHelpButton* m_help;
};

// One Off/On setting on this page: the title, an "Off" and an "On" button sharing the row, and
// the blurb (none when empty). Pressing a button writes its value through the binding, also when
// it is already selected. Disabled, the row is drawn at 0.55 and ignores clicks. The row always
// shows the two buttons, whatever the boolean-control style says.
class SettingsWindowMenuOffOnRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kDisabledOpacity = 0.55;
  SettingsWindowMenuOffOnRow(const QString& title, const QString& blurb, BoolBinding isOn, const QColor& accentColor,
                             bool isEnabled = true, QWidget* parent = nullptr);

  SelectableOptionButton* offButton() const { return m_off; }
  SelectableOptionButton* onButton() const { return m_on; }
  SettingsText* titleText() const { return m_title; }
  SettingsText* blurbText() const { return m_blurb; }
  void setBlurb(const QString& blurb);
  void setRowEnabled(bool enabled);
  bool isRowEnabled() const { return m_enabled; }
  double drawnOpacity() const { return m_enabled ? 1.0 : kDisabledOpacity; }
  // Shows the bound value again.
  void reload();

 private:
  BoolBinding m_isOn;
  SettingsText* m_title;
  SettingsText* m_blurb;
  SelectableOptionButton* m_off;
  SelectableOptionButton* m_on;
  bool m_enabled = true;
};

// A small upper-case caption over a group of rows, marked as a header; padded 28 horizontally.
class SettingsWindowMenuGroupLabel : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsWindowMenuGroupLabel(const QString& text, QWidget* parent = nullptr);
  SettingsText* text() const { return m_text; }

 private:
  SettingsText* m_text;
};

// A small caption above a slider or similar control; no padding of its own.
SettingsText* makeSettingsWindowMenuControlLabel(const QString& text, QWidget* parent = nullptr);

// The Off/On option button of this page: medium subheadline label stretched over its share of
// the row, radius 10, accent fill when selected.
SelectableOptionButton* makeSettingsWindowMenuChoiceButton(const QString& text, const QColor& accent,
                                                           QWidget* parent = nullptr);
