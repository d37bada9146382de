#include "support/updates/app_update_checker.h"

#include "platform/desktop/file_manager_reveal.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/https_client.h"
#include "support/backend/support_service_configuration.h"
#include "support/updates/app_update_download.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cmath>

const QString AppUpdateChecker::kChannelKey = QStringLiteral("AppUpdateChannel");
const QString AppUpdateChecker::kScheduleKey = QStringLiteral("AppUpdateSchedule");
const QString AppUpdateChecker::kLastScheduledCheckKey = QStringLiteral("AppUpdateLastScheduledCheck");

namespace {
// Timers wait in steps no longer than a day: a month does not fit one timer's milliseconds.
constexpr qint64 kLongestTimerStepMs = 86400000;
}  // namespace

AppUpdateChecker::AppUpdateChecker(UserDefaults& defaults, const SupportServiceConfiguration& configuration,
                                   Scheduler& scheduler, AppUpdateBuild build, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_configuration(configuration),
      m_scheduler(scheduler),
      m_build(std::move(build)),
      m_session(std::make_unique<HttpsClient>(HttpsClient::Profile::ephemeral)) {
  m_channel = AppUpdateChannels::fromStored(m_defaults.stringOr(kChannelKey, QString()));
  m_schedule = AppUpdateSchedules::fromRawValue(m_defaults.stringOr(kScheduleKey, QString()))
                   .value_or(AppUpdateSchedule::automatic);
}

AppUpdateChecker::~AppUpdateChecker() {
  m_shuttingDown = true;
  m_timerToken.reset();
  m_session.reset();  // ends the requests still running
}

AppUpdateChecker& AppUpdateChecker::shared() {
  static AppUpdateChecker* checker = new AppUpdateChecker(UserDefaults::standard(), SupportServiceConfiguration::shared(),
                                                          Scheduler::main(), AppUpdateBuild::current());
  return *checker;
}

void AppUpdateChecker::setChannel(AppUpdateChannel channel) {
  if (channel == m_channel) return;
  m_channel = channel;
  m_defaults.set(kChannelKey, AppUpdateChannels::rawValue(channel));
  emit changed();
}

void AppUpdateChecker::setSchedule(AppUpdateSchedule schedule) {
  if (schedule == m_schedule) return;
  m_schedule = schedule;
  m_defaults.set(kScheduleKey, AppUpdateSchedules::rawValue(schedule));
  if (m_started) rescheduleTimer();
  emit changed();
}

void AppUpdateChecker::setSchedule(const QString& schedule) {
  if (const auto known = AppUpdateSchedules::fromRawValue(schedule)) setSchedule(*known);
}

void AppUpdateChecker::setChannel(const QString& channel) {
  if (channel == QLatin1String("stable") || channel == QLatin1String("beta"))
    setChannel(AppUpdateChannels::fromStored(channel));
}

void AppUpdateChecker::setMenuCheckInProgress(bool inProgress) {
  if (inProgress == m_menuCheckInProgress) return;
  m_menuCheckInProgress = inProgress;
  emit changed();
}

// MARK: - Automatic checks

void AppUpdateChecker::startAutomaticChecks() {
  if (m_started) return;
  m_started = true;
  // A download the last run did not finish left its hidden staging file in Downloads.
  sweepPartialUpdateDownloads();
  rescheduleTimer();
}

double AppUpdateChecker::firstCheckDelay(double intervalSeconds) const {
  const double last = m_defaults.doubleOr(kLastScheduledCheckKey, 0);
  if (!(last > 0)) return kFirstCheckSoonSeconds;
  const double now = double(m_scheduler.now().toMSecsSinceEpoch()) / 1000.0;
  const double elapsed = now - last;
  if (elapsed >= intervalSeconds) return kFirstCheckSoonSeconds;
  // A last check in the future (the clock was set back, or the value came from elsewhere) would
  // otherwise hold automatic checks off for longer than the interval.
  return std::clamp(intervalSeconds - elapsed, 1.0, intervalSeconds);
}

void AppUpdateChecker::rescheduleTimer() {
  m_timerToken.reset();
  const std::optional<qint64> interval = AppUpdateSchedules::intervalSeconds(m_schedule);
  if (!interval) return;
  const double delay = firstCheckDelay(double(*interval));
  const qint64 intervalSeconds = *interval;
  armTimer(qint64(std::llround(delay * 1000.0)), [this, intervalSeconds] { firstTimerFired(intervalSeconds); });
}

void AppUpdateChecker::armTimer(qint64 delayMs, std::function<void()> fire) {
  m_timerToken = std::make_unique<QObject>();
  m_timerDueMs = m_scheduler.monotonicMs() + delayMs;
  waitForTimer(std::move(fire));
}

void AppUpdateChecker::waitForTimer(std::function<void()> fire) {
  const qint64 remaining = m_timerDueMs - m_scheduler.monotonicMs();
  if (remaining <= 0) {
    fire();
    return;
  }
  const int step = int(std::min(remaining, kLongestTimerStepMs));
  m_scheduler.after(step, [this, fire = std::move(fire)] { waitForTimer(fire); }, m_timerToken.get());
}

void AppUpdateChecker::firstTimerFired(qint64 intervalSeconds) {
  if (!m_inFlight) runScheduledCheck();
  armRepeatingTimer(intervalSeconds * 1000);
}

void AppUpdateChecker::armRepeatingTimer(qint64 intervalMs) {
  armTimer(intervalMs, [this, intervalMs] {
    armRepeatingTimer(intervalMs);
    repeatingTimerFired();
  });
}

void AppUpdateChecker::repeatingTimerFired() {
  // A tick that finds a check running is skipped, not made up for.
  if (!m_inFlight) runScheduledCheck();
}

void AppUpdateChecker::runScheduledCheck() {
  m_inFlight = true;
  recordScheduledCheck(double(m_scheduler.now().toMSecsSinceEpoch()) / 1000.0);
  QPointer<AppUpdateChecker> self(this);
  performCheck(m_channel, [self](const AppUpdateCheckOutcome& outcome) {
    if (self && !self->m_shuttingDown) self->apply(outcome);
  });
}

void AppUpdateChecker::recordScheduledCheck(double secondsSince1970) {
  m_defaults.set(kLastScheduledCheckKey, secondsSince1970);
}

// MARK: - Checks the user asks for

void AppUpdateChecker::checkNow() {
  // A save still running for the card is silenced; its file still lands in Downloads.
  ++m_saveGeneration;
  m_isSavingUpdate = false;
  m_savedUpdateName.reset();
  m_savedUpdatePath.reset();
  m_revealFailureText.reset();
  m_saveFailed = false;
  m_saveFailureText.clear();

  m_revealCurrent = true;
  m_isChecking = true;
  m_presentation = AppUpdatePresentation{AppUpdatePresentation::Kind::checking};
  emit changed();
  if (m_inFlight) return;  // the running check now ends revealed

  m_inFlight = true;
  QPointer<AppUpdateChecker> self(this);
  performCheck(m_channel, [self](const AppUpdateCheckOutcome& outcome) {
    if (self && !self->m_shuttingDown) self->apply(outcome);
  });
}

void AppUpdateChecker::apply(const AppUpdateCheckOutcome& outcome) {
  m_inFlight = false;
  const bool reveal = std::exchange(m_revealCurrent, false);
  m_isChecking = false;
  if (reveal || outcome.kind == AppUpdateCheckOutcome::Kind::updateAvailable)
    m_presentation = AppUpdatePresentation::of(outcome);
  emit changed();
}

void AppUpdateChecker::checkFromMenu(OutcomeCompletion completion) {
  setMenuCheckInProgress(true);
  QPointer<AppUpdateChecker> self(this);
  performCheck(m_channel, [self, completion = std::move(completion)](const AppUpdateCheckOutcome& outcome) {
    if (self && !self->m_shuttingDown) self->setMenuCheckInProgress(false);
    if (completion) completion(outcome);
  });
}

void AppUpdateChecker::testConnection() {
  if (m_isTestingConnection) return;
  const int generation = ++m_connectionTestGeneration;
  m_isTestingConnection = true;
  m_connectionTestLine.reset();
  emit changed();
  QPointer<AppUpdateChecker> self(this);
  performCheck(m_channel, [self, generation](const AppUpdateCheckOutcome& outcome) {
    if (!self || self->m_shuttingDown || self->m_connectionTestGeneration != generation) return;
    self->m_isTestingConnection = false;
    self->m_connectionTestLine = outcome.connectionTestText();
    emit self->changed();
  });
}

void AppUpdateChecker::discardConnectionTest() {
  ++m_connectionTestGeneration;
  m_isTestingConnection = false;
  m_connectionTestLine.reset();
  emit changed();
}

// MARK: - The card's save

void AppUpdateChecker::saveAvailableUpdate() {
  if (m_presentation.kind != AppUpdatePresentation::Kind::updateAvailable || m_isSavingUpdate) return;
  const int generation = ++m_saveGeneration;
  m_isSavingUpdate = true;
  m_savedUpdateName.reset();
  m_savedUpdatePath.reset();
  m_revealFailureText.reset();
  m_saveFailed = false;
  m_saveFailureText.clear();
  emit changed();
  QPointer<AppUpdateChecker> self(this);
  downloadUpdate(
      m_presentation.url, m_presentation.sha256, m_presentation.declaredBytes,
      [self, generation](const AppUpdateSaveResult& result) {
        if (!self || self->m_shuttingDown || self->m_saveGeneration != generation) return;
        self->m_isSavingUpdate = false;
        if (result.savedFile) {
          self->m_savedUpdateName = result.savedFile->name;
          self->m_savedUpdatePath = result.savedFile->path;
        }
        self->m_saveFailed = !result.succeeded();
        if (!result.succeeded()) self->m_saveFailureText = result.failureText();
        emit self->changed();
      },
      m_scheduler);
}

void AppUpdateChecker::revealSavedUpdate() {
  if (!m_savedUpdatePath) return;
  const QString path = *m_savedUpdatePath;
  m_revealFailureText.reset();
  emit changed();
  QPointer<AppUpdateChecker> self(this);
  FileManagerReveal::showItems({path}, [self, path](FileManagerReveal::Outcome outcome) {
    // Nothing on screen would otherwise answer the press: the card says where the file is.
    if (outcome != FileManagerReveal::Outcome::failed || !self || self->m_savedUpdatePath != path) return;
    self->m_revealFailureText =
        QStringLiteral("No file manager could show %1. It was saved to Downloads.").arg(QFileInfo(path).fileName());
    emit self->changed();
  });
}
