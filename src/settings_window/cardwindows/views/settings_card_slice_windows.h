#pragma once

#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/cardwindows/views/settings_card_window_controller.h"
#include "settings/store/settings_card_windows.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppSettings;
class SettingsUndockedCardWindows;

// The settings cards' own windows and the one door that opens them. A card opens in its slice
// window when its placement allows it: the magnifier and text-to-speech tool cards while the
// toolkit hosts those tools, never the Media Studio card, every other card while the pop-out
// rules let it leave the settings window. A refused card opens nothing and says nothing.
// Showing an open card brings its window forward; a parked card brings its panel instead.
// Installed as the application's card windows at start-up.
class SettingsCardSliceWindows final : public QObject, public SettingsCardWindows {
  Q_OBJECT
 public:
  using CardBuilder = std::function<QWidget*()>;

  // Over `settings` alone: no support services, no mover, no settings window (tests).
  explicit SettingsCardSliceWindows(AppSettings& settings, QObject* parent = nullptr);
  SettingsCardSliceWindows(const SettingsCardWindowEnvironment& environment, QObject* parent = nullptr);
  ~SettingsCardSliceWindows() override;
  // Over the shared settings and services.
  static SettingsCardSliceWindows& shared();

  SettingsCardWindowEnvironment& environment() { return m_env; }

  // The card's view for its own window (and its parked panel).
  void registerCard(SettingsPopoutCardID id, CardBuilder builder);
  bool hasCard(SettingsPopoutCardID id) const;

  void showCard(const QString& cardID) override;
  void show(SettingsPopoutCardID id);
  void parkCard(const QString& cardID) override;
  void closeUndockedCardWindow(const QString& cardID) override;
  void closePoppedOutCardWindow(const QString& cardID) override;
  bool isPopOutEligible(const QString& cardID, const AppSettings& settings) const override;

  // Whether `id` may open in a window of its own now (the placement rule of show()).
  bool mayOpen(SettingsPopoutCardID id) const;
  // The open controller of a card (shown or hidden), or none.
  SettingsCardWindowController* controller(SettingsPopoutCardID id) const;
  QWidget* windowFor(const QString& cardID) const;
  // Sets whether the card is parked on its open slice window; nothing without one.
  void setCardUndocked(SettingsPopoutCardID id, bool undocked);
  // Clears the parked mark and shows the slice window, opening one when there is none.
  void dockAndPresent(SettingsPopoutCardID id);
  // Cards whose slice window is open, visible and not parked, by title (case-insensitive).
  QList<SettingsPopoutCardID> visibleDockedCardIDs() const;
  // The parked panels that park and close for these windows (set by them, cleared when they go).
  void setUndockedCardWindows(SettingsUndockedCardWindows* undocked) { m_undocked = undocked; }

 private:
  SettingsCardWindowEnvironment m_env;
  QHash<SettingsPopoutCardID, QPointer<SettingsCardWindowController>> m_controllers;
  bool m_usesSharedSupport = false;
  SettingsUndockedCardWindows* m_undocked = nullptr;
};
