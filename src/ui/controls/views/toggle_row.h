#pragma once

#include "ui/controls/settings_bindings.h"

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QVBoxLayout;
class SettingsSymbol;
class SettingsText;

// The symbol at the leading edge of the toggle, quit-protection and feature rows, always in a
// frame 20 wide so stacked rows' titles line up. The theme's settings-icon mode picks its size:
// essential 14, performance 15, decorated the surrounding body size; always the secondary colour.
SettingsSymbol* makeSettingsRowSymbol(const QString& icon, QWidget* parent);

// A symbol, a medium title over a secondary line, and optionally a switch at the trailing edge:
// the layout the toggle, quit-protection and feature rows share.
class SettingsSymbolRowBase : public QWidget {
  Q_OBJECT
 public:
  SettingsSymbol* symbol() const { return m_symbol; }
  SettingsText* titleText() const { return m_title; }
  SettingsText* secondaryText() const { return m_secondary; }

 protected:
  SettingsSymbolRowBase(const QString& icon, const QString& title, const QString& secondary, QWidget* parent);
  QHBoxLayout* rowLayout() const { return m_row; }

 private:
  QHBoxLayout* m_row;
  SettingsSymbol* m_symbol;
  SettingsText* m_title;
  SettingsText* m_secondary;
};

// A labelled switch that shows and writes the binding directly. Its second line always shows
// every line it wraps to.
class ToggleRow : public SettingsSymbolRowBase {
  Q_OBJECT
 public:
  ToggleRow(const QString& title, const QString& subtitle, const QString& icon, BoolBinding isOn,
            QWidget* parent = nullptr);
  QAbstractButton* toggle() const { return m_switch; }
  void reload();

 private:
  BoolBinding m_isOn;
  QAbstractButton* m_switch;
};

// The quit-protection switch: turning it on takes effect at once; turning it off first asks
// "Disable Quit Protection?" with the caller's message, and only "Disable" turns it off (Cancel,
// Escape and closing keep it on). Disabled, the switch does not react, so no prompt can appear.
class QuitProtectionToggleRow : public SettingsSymbolRowBase {
  Q_OBJECT
 public:
  QuitProtectionToggleRow(const QString& title, const QString& subtitle, const QString& icon, BoolBinding isOn,
                          const QString& warningMessage, bool isDisabled, QWidget* parent = nullptr);
  QAbstractButton* toggle() const { return m_switch; }
  bool isShowingWarning() const { return m_showWarning; }
  void setDisabled(bool disabled);
  void reload();

 private:
  void requestOff();

  BoolBinding m_isOn;
  QString m_warningMessage;
  QAbstractButton* m_switch;
  bool m_showWarning = false;
};

// A plain explanatory entry: symbol, title, description.
class FeatureRow : public SettingsSymbolRowBase {
  Q_OBJECT
 public:
  FeatureRow(const QString& icon, const QString& title, const QString& description, QWidget* parent = nullptr);
};

// A symbol beside a column of the caller's content (typically a picker). The title is not drawn;
// it names the content column for assistive technologies.
class SettingsPickerRow : public QWidget {
  Q_OBJECT
 public:
  SettingsPickerRow(const QString& icon, const QString& title, QWidget* content, QWidget* parent = nullptr);
  SettingsSymbol* symbol() const { return m_symbol; }
  QWidget* contentColumn() const { return m_column; }

 private:
  SettingsSymbol* m_symbol;
  QWidget* m_column;
};
