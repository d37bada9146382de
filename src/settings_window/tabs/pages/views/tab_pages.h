#pragma once

#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/tabs/pages/views/settings_tab_page.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class AppSettings;
class InformationalNoticeRow;
class LogManager;
class NotificationCenter;
class RecordingManager;
class UserDefaults;
class WebCaptureHistoryStore;

// The cards of these pages that hold a section of their own, each shown alone in its card
// window as well.
namespace TabPagesCards {
QWidget* makeColorVisionCard(AppSettings& settings);
QWidget* makeQuitProtectionCard(AppSettings& settings, RecordingManager& recording);
QWidget* makeRemoveQuilloraCard();
QWidget* makeOpenSourceLicensesCard();
QWidget* makeToolCard(SettingsPopoutCardID id, AppSettings& settings);
}  // namespace TabPagesCards

// Screenshots: the note on the full-screen screenshot (while notes are shown), the file format
// and the application exclusions.
class ScreenshotsTabView : public SettingsTabPage {
  Q_OBJECT
 public:
  explicit ScreenshotsTabView(AppSettings& settings, QWidget* parent = nullptr);
  InformationalNoticeRow* notice() const { return m_notice; }

 private:
  InformationalNoticeRow* m_notice;
};

// Save Location: where captures go and the recent captures.
class SaveLocationTabView : public SettingsTabPage {
  Q_OBJECT
 public:
  SaveLocationTabView(AppSettings& settings, LogManager& logManager, WebCaptureHistoryStore* webHistory,
                      QWidget* parent = nullptr);
};

// Appearance: the appearance cards the theme and the browser settings call for, in fixed order.
// A change of the theme, a colour-vision setting or a browser network setting lays the cards out
// again on the next turn of the main queue (new cards, so every accent is mapped afresh).
class AppearanceTabView : public SettingsTabPage {
  Q_OBJECT
 public:
  explicit AppearanceTabView(AppSettings& settings, QWidget* parent = nullptr);
  QList<SettingsPopoutCardID> shownCards() const { return m_shown; }

 private:
  void scheduleRebuild();
  void rebuild();
  // The control of a card that has the keyboard now, by name; it leaves for the scroll area.
  QString takeFocusFromCards();
  void releaseScrollHold();

  AppSettings& m_settings;
  QString m_refocusName;
  std::optional<int> m_scrolledAtChange;
  // Ends the last rebuild's hold on the scroll position it restores.
  std::function<void()> m_releaseScrollHold;
  QList<SettingsPopoutCardID> m_shown;
  QList<QPointer<QWidget>> m_cards;
  bool m_rebuildScheduled = false;
};

// App Behavior: the General card and the Quit Protection card, rebuilt after a theme or
// colour-vision change.
class NotificationsTabView : public SettingsTabPage {
  Q_OBJECT
 public:
  NotificationsTabView(AppSettings& settings, RecordingManager& recording, UserDefaults& defaults,
                       NotificationCenter& center, QWidget* parent = nullptr);

 private:
  void rebuild();

  AppSettings& m_settings;
  RecordingManager& m_recording;
  UserDefaults& m_defaults;
  NotificationCenter& m_center;
  QList<QPointer<QWidget>> m_cards;
  bool m_rebuildScheduled = false;
};

// Support, until the support area gives it its cards: removing Quillora and the licences.
class SupportTabCardsView : public SettingsTabPage {
  Q_OBJECT
 public:
  explicit SupportTabCardsView(AppSettings& settings, QWidget* parent = nullptr);
};
