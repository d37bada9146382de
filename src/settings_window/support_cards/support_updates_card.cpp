#include "settings_window/support_cards/support_updates_card.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "ui/controls/views/settings_text.h"
#include "support/backend/support_admin_session.h"
#include "support/updates/app_update_checker.h"
#include "ui/theme/views/themed_buttons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

QColor updatesGreen() { return colorblindAdjustedColor(SystemColors::green()); }

// "Channel"  ……  [Stable ▾]: the label, a gap of at least 8 and the picker at its natural size.
QWidget* updatesPickerRow(const QString& label, QComboBox* picker) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* title = new SettingsText(label, SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::primary);
  title->setWordWrap(false);
  layout->addWidget(title);
  layout->addSpacing(8);
  layout->addStretch(1);
  picker->setAccessibleName(label);
  picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  layout->addWidget(picker);
  return row;
}

SettingsText* updatesLine() {
  auto* text = new SettingsText(QString(), SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary);
  text->hide();
  return text;
}

}  // namespace

SupportUpdatesCard::SupportUpdatesCard(const SupportCardsEnvironment& environment, QWidget* parent)
    : SupportCardFrame(environment, SettingsPopoutCardID::supportUpdates, QStringLiteral("Updates"),
                       QStringLiteral("arrow.down.circle"), updatesGreen(), std::nullopt, 16, parent) {
  setObjectName(QStringLiteral("SupportUpdatesCard"));
  AppUpdateChecker* updates = m_environment.updates;

  m_channel = new QComboBox;
  m_channel->addItem(QStringLiteral("Stable"), int(AppUpdateChannel::stable));
  m_channel->addItem(QStringLiteral("Beta"), int(AppUpdateChannel::beta));
  column()->addWidget(updatesPickerRow(QStringLiteral("Channel"), m_channel));
  m_schedule = new QComboBox;
  m_schedule->addItem(QStringLiteral("Never"), int(AppUpdateSchedule::never));
  m_schedule->addItem(QStringLiteral("Daily"), int(AppUpdateSchedule::daily));
  m_schedule->addItem(QStringLiteral("Weekly"), int(AppUpdateSchedule::weekly));
  m_schedule->addItem(QStringLiteral("Monthly"), int(AppUpdateSchedule::monthly));
  m_schedule->addItem(QStringLiteral("Automatic"), int(AppUpdateSchedule::automatic));
  column()->addWidget(updatesPickerRow(QStringLiteral("Check automatically"), m_schedule));
  // Only the user's choice writes; a redraw from the checker sets the pickers without signals.
  connect(m_channel, &QComboBox::activated, this, [this, updates](int index) {
    if (updates) updates->setChannel(AppUpdateChannel(m_channel->itemData(index).toInt()));
  });
  connect(m_schedule, &QComboBox::activated, this, [this, updates](int index) {
    if (updates) updates->setSchedule(AppUpdateSchedule(m_schedule->itemData(index).toInt()));
  });

  m_check = supportGlassyButton(QStringLiteral("Check for Updates"), updatesGreen(), true, [updates] {
    if (updates) updates->checkNow();
  });
  m_check->setAccessibleDescription(QStringLiteral("Checks the selected channel now."));
  column()->addWidget(m_check);

  m_testRow = new QWidget;
  auto* testRow = new QHBoxLayout(m_testRow);
  testRow->setContentsMargins(0, 0, 0, 0);
  testRow->setSpacing(8);
  m_testProgress = new QProgressBar;
  m_testProgress->setRange(0, 0);
  m_testProgress->setTextVisible(false);
  m_testProgress->setFixedSize(16, 16);
  m_testProgress->hide();
  testRow->addWidget(m_testProgress);
  m_test = supportGlassyButton(QStringLiteral("Test Connection"), updatesGreen(), true, [updates] {
    if (updates) updates->testConnection();
  });
  m_test->setAccessibleDescription(QStringLiteral("Tests the connection to the update server."));
  testRow->addWidget(m_test, 1);
  column()->addWidget(m_testRow);
  m_testLine = updatesLine();
  column()->addWidget(m_testLine);

  m_status = updatesLine();
  column()->addWidget(m_status);

  m_saving = supportGlassyButton(QStringLiteral("Saving…"), updatesGreen(), true, {});
  m_saving->setEnabled(false);
  m_saving->setAccessibleDescription(QStringLiteral("Saving the update to Downloads."));
  column()->addWidget(m_saving);
  m_saved = updatesLine();
  column()->addWidget(m_saved);
  m_reveal = supportGlassyButton(QStringLiteral("Show in File Manager"), updatesGreen(), true, [updates] {
    if (updates) updates->revealSavedUpdate();
  });
  m_reveal->setAccessibleDescription(QStringLiteral("Shows the saved file in Downloads."));
  column()->addWidget(m_reveal);
  m_failed = updatesLine();
  column()->addWidget(m_failed);
  m_download = supportGlassyButton(QStringLiteral("Download"), updatesGreen(), true, [updates] {
    if (updates) updates->saveAvailableUpdate();
  });
  m_download->setAccessibleDescription(QStringLiteral("Saves the update to Downloads. Quillora does not install it."));
  column()->addWidget(m_download);

  if (updates) connect(updates, &AppUpdateChecker::changed, this, &SupportUpdatesCard::refresh);
  if (m_environment.admin)
    connect(m_environment.admin, &SupportAdminSession::isAccountAdminChanged, this, [this](bool admin) {
      if (!admin && isVisible()) discardConnectionTestUnlessAdmin();
      refresh();
    });
  followColorVision([this] { refreshColors(); });
  refresh();
}

bool SupportUpdatesCard::isAdmin() const { return m_environment.admin && m_environment.admin->isAccountAdmin(); }

void SupportUpdatesCard::showEvent(QShowEvent* event) {
  SupportCardFrame::showEvent(event);
  discardConnectionTestUnlessAdmin();
}

void SupportUpdatesCard::discardConnectionTestUnlessAdmin() {
  if (!isAdmin() && m_environment.updates) m_environment.updates->discardConnectionTest();
}

void SupportUpdatesCard::refresh() {
  const AppUpdateChecker* updates = m_environment.updates;
  if (!updates) return;
  m_channel->setCurrentIndex(m_channel->findData(int(updates->channel())));
  m_schedule->setCurrentIndex(m_schedule->findData(int(updates->schedule())));

  m_check->setText(updates->isChecking() ? QStringLiteral("Checking…") : QStringLiteral("Check for Updates"));
  m_check->setEnabled(!updates->isChecking());

  const bool admin = isAdmin();
  m_testRow->setVisible(admin);
  m_test->setEnabled(!updates->isTestingConnection());
  m_testProgress->setVisible(updates->isTestingConnection());
  const std::optional<QString> testLine = updates->connectionTestLine();
  m_testLine->setText(testLine.value_or(QString()));
  m_testLine->setVisible(admin && testLine.has_value());

  const AppUpdatePresentation presentation = updates->presentation();
  const std::optional<QString> status = presentation.statusText();
  m_status->setText(status.value_or(QString()));
  m_status->setVisible(status.has_value());

  // The download area: the running save, else the saved file, else the offer.
  const bool saving = updates->isSavingUpdate();
  const std::optional<QString> saved = updates->savedUpdateName();
  const bool offer = !saving && !saved && presentation.kind == AppUpdatePresentation::Kind::updateAvailable;
  m_saving->setVisible(saving);
  m_saved->setText(!saved                               ? QString()
                   : updates->revealFailureText().has_value() ? *updates->revealFailureText()
                                                              : QStringLiteral("Saved ") + *saved + QStringLiteral(" to Downloads."));
  m_saved->setVisible(!saving && saved.has_value());
  m_reveal->setVisible(!saving && saved.has_value());
  m_failed->setText(updates->saveFailureText());
  m_failed->setVisible(offer && updates->saveFailed());
  m_download->setVisible(offer);
}

void SupportUpdatesCard::refreshColors() {
  for (GlassyButton* button : {m_check, m_test, m_saving, m_reveal, m_download}) button->setColor(updatesGreen());
}
