#pragma once

#include "settings/store/app_settings.h"

#include <QList>
#include <QPointer>
#include <QWidget>


// A card view that applies only under some settings: it shows its content when it applies and,
// when it does not, a notice in a window of its own and nothing in the settings window. The
// choice is made again (soon after, never inside a click on the widgets it replaces) whenever one
// of the watched settings changes and once the card is placed in its host.
class SettingsPopoutGatedCard : public QWidget {
  Q_OBJECT
 public:
  QWidget* shownView() const { return m_shown; }
  void reload();

 protected:
  SettingsPopoutGatedCard(AppSettings& settings, QList<SettingId> watched, QWidget* parent);
  // What to show now (the previous view is already gone); none: nothing.
  virtual QWidget* makeShownView() = 0;
  // True in slice windows and parked panels, false in the settings window.
  bool hostIsSeparateWindow() const;
  AppSettings& settings() const { return m_settings; }
  bool event(QEvent* event) override;

 private:
  void scheduleReload();

  AppSettings& m_settings;
  QPointer<QWidget> m_shown;
  bool m_reloadPending = false;
};
