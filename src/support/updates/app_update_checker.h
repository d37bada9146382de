#pragma once

#include "settings/store/app_update_preferences.h"
#include "support/updates/app_update_build.h"
#include "support/updates/app_update_channel.h"
#include "support/updates/app_update_check_outcome.h"
#include "support/updates/app_update_presentation.h"
#include "support/updates/app_update_schedule.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class HttpsClient;
struct HttpsReply;
class Scheduler;
class SupportServiceConfiguration;
class UserDefaults;

// The one way to the update service: the user's channel and schedule, automatic checks on a
// timer, the checks the Updates card and the status menu ask for, the connection test, and the
// card's save of an offered archive. Checks only look; an archive is saved only when the user
// asks, and never opened. Everything runs on the interface thread; requests never block it.
// Writes no log lines: the update key must not reach one.
class AppUpdateChecker final : public QObject, public AppUpdatePreferences {
  Q_OBJECT
 public:
  using OutcomeCompletion = std::function<void(const AppUpdateCheckOutcome&)>;

  static const QString kChannelKey;              // "AppUpdateChannel"
  static const QString kScheduleKey;             // "AppUpdateSchedule"
  static const QString kLastScheduledCheckKey;   // "AppUpdateLastScheduledCheck"
  static constexpr int kRequestTimeoutMs = 30000;
  static constexpr double kFirstCheckSoonSeconds = 5;

  AppUpdateChecker(UserDefaults& defaults, const SupportServiceConfiguration& configuration, Scheduler& scheduler,
                   AppUpdateBuild build, QObject* parent = nullptr);
  ~AppUpdateChecker() override;
  static AppUpdateChecker& shared();

  const AppUpdateBuild& build() const { return m_build; }

  AppUpdateChannel channel() const { return m_channel; }
  void setChannel(AppUpdateChannel channel);
  AppUpdateSchedule schedule() const { return m_schedule; }
  void setSchedule(AppUpdateSchedule schedule);

  // What the Updates card shows.
  AppUpdatePresentation presentation() const { return m_presentation; }
  bool isChecking() const { return m_isChecking; }
  bool isTestingConnection() const { return m_isTestingConnection; }
  std::optional<QString> connectionTestLine() const { return m_connectionTestLine; }
  bool isSavingUpdate() const { return m_isSavingUpdate; }
  std::optional<QString> savedUpdateName() const { return m_savedUpdateName; }
  std::optional<QString> savedUpdatePath() const { return m_savedUpdatePath; }
  // What the card says when no file manager could show the saved file; none otherwise.
  std::optional<QString> revealFailureText() const { return m_revealFailureText; }
  bool saveFailed() const { return m_saveFailed; }
  // What the card says of the last failed save: "The download failed. <reason> You can check again."
  QString saveFailureText() const { return m_saveFailureText; }
  bool menuCheckInProgress() const { return m_menuCheckInProgress; }
  void setMenuCheckInProgress(bool inProgress);
  bool hasPendingTimer() const { return bool(m_timerToken); }

  // Once, at the end of start-up: removes the partial downloads a crash left in Downloads and
  // arms the first automatic check.
  void startAutomaticChecks();
  // The card's check: its outcome is shown whatever it is; joins a check already running.
  void checkNow();
  // The status menu's check: its own request, beside any other check; the presentation is left
  // alone. `completion` runs once, after menuCheckInProgress went back to false.
  void checkFromMenu(OutcomeCompletion completion);
  // The card's connection test: the same request, reported as one line.
  void testConnection();
  // The card forgets a running or finished test (an account that is not an administrator).
  void discardConnectionTest();
  // The card's save of the offered archive into Downloads, and showing the saved file.
  void saveAvailableUpdate();
  void revealSavedUpdate();

  // One check with `channel`; `completion` runs once, later, on the interface thread.
  void performCheck(AppUpdateChannel channel, OutcomeCompletion completion);
  static AppUpdateCheckOutcome parseReply(int status, const QByteArray& body);
  // `host`: the one asked, named when the reply does not say whose certificate was refused.
  static AppUpdateCheckOutcome outcomeForTransportError(const HttpsReply& reply, const QString& host = {});
  static QString normalizedVersion(const QString& version);
  // Negative, zero or positive as `a` is older than, the same as or newer than `b`: dotted
  // numbers compared number by number (missing ones count as 0), then a pre-release ("1.2-beta.3",
  // "1.2 Beta 3") before its release; build metadata after a "+" is ignored. None when either is
  // not a version ("latest").
  static std::optional<int> compareVersions(const QString& a, const QString& b);
  // An offer of a version that is not newer than `runningVersion` becomes "up to date", and so
  // does one whose version cannot be compared: only an offer shown to be newer stands.
  static AppUpdateCheckOutcome offeredOnlyIfNewer(const AppUpdateCheckOutcome& outcome, const QString& runningVersion);
  // The most an update service reply may hold, and the longest a check may take in all.
  static constexpr qint64 kMaxReplyBytes = 64 * 1024;
  // Seconds until the first automatic check with this interval.
  double firstCheckDelay(double intervalSeconds) const;

  // AppUpdatePreferences (the factory reset): case names; unknown names are ignored.
  void setSchedule(const QString& schedule) override;
  void setChannel(const QString& channel) override;
  QString scheduleName() const override { return AppUpdateSchedules::rawValue(m_schedule); }
  QString channelName() const override { return AppUpdateChannels::rawValue(m_channel); }

 signals:
  // Any of the fields the Updates card and the status menu read changed.
  void changed();

 private:
  void rescheduleTimer();
  void armTimer(qint64 delayMs, std::function<void()> fire);
  void waitForTimer(std::function<void()> fire);
  void firstTimerFired(qint64 intervalSeconds);
  void armRepeatingTimer(qint64 intervalMs);
  void repeatingTimerFired();
  void runScheduledCheck();
  void recordScheduledCheck(double secondsSince1970);
  void apply(const AppUpdateCheckOutcome& outcome);
  void deliverLater(OutcomeCompletion completion, AppUpdateCheckOutcome outcome);

  UserDefaults& m_defaults;
  const SupportServiceConfiguration& m_configuration;
  Scheduler& m_scheduler;
  AppUpdateBuild m_build;
  std::unique_ptr<HttpsClient> m_session;
  bool m_shuttingDown = false;

  AppUpdateChannel m_channel = AppUpdateChannel::stable;
  AppUpdateSchedule m_schedule = AppUpdateSchedule::automatic;
  AppUpdatePresentation m_presentation;
  bool m_isChecking = false;
  bool m_isTestingConnection = false;
  std::optional<QString> m_connectionTestLine;
  bool m_isSavingUpdate = false;
  std::optional<QString> m_savedUpdateName;
  std::optional<QString> m_savedUpdatePath;
  std::optional<QString> m_revealFailureText;
  bool m_saveFailed = false;
  QString m_saveFailureText;
  bool m_menuCheckInProgress = false;
  bool m_started = false;
  bool m_inFlight = false;
  int m_connectionTestGeneration = 0;
  bool m_revealCurrent = false;
  int m_saveGeneration = 0;
  // The pending timer: dropping the token drops its wake-ups.
  std::unique_ptr<QObject> m_timerToken;
  qint64 m_timerDueMs = 0;
};
