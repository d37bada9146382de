#pragma once

#include "settings/ui/cards/settings_popout_card_id.h"
#include "settings/ui/settings_card_windows.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppSettings;

// The settings cards shown alone, each in a window of its own ("slice" window, undocked). A card
// can be shown once its view is registered (the areas that build card views register them at
// start-up) and while the pop-out rules allow it; showing an open card brings its window forward.
class SettingsCardSliceWindows final : public QObject, public SettingsCardWindows {
  Q_OBJECT
 public:
  using CardBuilder = std::function<QWidget*()>;

  explicit SettingsCardSliceWindows(AppSettings& settings, QObject* parent = nullptr);
  ~SettingsCardSliceWindows() override;
  // Over the shared settings; installed as the card windows at start-up.
  static SettingsCardSliceWindows& shared();

  void registerCard(SettingsPopoutCardID id, CardBuilder builder);
  bool hasCard(SettingsPopoutCardID id) const { return m_builders.contains(id); }

  void showCard(const QString& cardID) override;
  void parkCard(const QString& cardID) override { Q_UNUSED(cardID); }
  void closeUndockedCardWindow(const QString& cardID) override;
  void closePoppedOutCardWindow(const QString& cardID) override;
  bool isPopOutEligible(const QString& cardID, const AppSettings& settings) const override;

  // The open window of a card, or none.
  QWidget* windowFor(const QString& cardID) const;

 private:
  AppSettings& m_settings;
  QHash<SettingsPopoutCardID, CardBuilder> m_builders;
  QHash<SettingsPopoutCardID, QPointer<QWidget>> m_windows;
};
