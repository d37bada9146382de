#pragma once

#include <QPointer>
#include <QWidget>

class AppSettings;
class ModernGroupBox;

// The Display Setup card: single-display or multi-display mode, with what each mode offers. It
// applies to every engine but CameraCore; otherwise it shows a notice in a window of its own and
// nothing in the settings window. Redrawn (soon after, never inside a click) when the settings
// change.
class SettingsPopoutDisplaySetupCard : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPopoutDisplaySetupCard(AppSettings& settings, QWidget* parent = nullptr);

  ModernGroupBox* groupBox() const { return m_group; }
  void reload();

 protected:
  bool event(QEvent* event) override;

 private:
  void scheduleReload();

  AppSettings& m_settings;
  QPointer<ModernGroupBox> m_group;
  QPointer<QWidget> m_shown;
  bool m_reloadPending = false;
};
