#include "settings_window/support_cards/support_settings_cards.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/model/guide_window_id.h"
#include "platform/foundation/alert_presenter.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/views/settings_card_parts.h"
#include "ui/controls/views/settings_row_divider.h"
#include "ui/controls/views/settings_text.h"
#include "support/account/support_account_model.h"
#include "settings_window/support_cards/support_settings_palette.h"
#include "ui/theme/views/themed_buttons.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QColor applicationGreen() { return colorblindAdjustedColor(SystemColors::green()); }
QColor diagnosticsIndigo() { return colorblindAdjustedColor(SystemColors::indigo()); }
QColor factoryDefaultsYellow() { return colorblindAdjustedColor(SystemColors::yellow()); }

SettingsText* supportCardText(const QString& text, SettingsTextStyle style, QFont::Weight weight = QFont::Normal,
                              SettingsText::Tone tone = SettingsText::Tone::secondary) {
  return new SettingsText(text, style, weight, tone);
}

const QString kSupportSignOutWarning =
    QStringLiteral("Resetting to factory defaults signs out the signed-in Quillora account on this computer.");
const QString kSupportResetSummary = QStringLiteral(
    "Restores Quillora preferences to a fresh-install state (recording engine back to MobilityCore, in-app browser "
    "network off, default colors and keyboard shortcuts). Erases diagnostic history (the 30-day run log). Does not "
    "delete files on disk, Recent Captures / Web Capture history, or bookmarks.");

}  // namespace

// The one version of this build, as the application reports it.
QString appShortVersionString() {
  const QString running = QCoreApplication::applicationVersion();
  return running.isEmpty() ? QStringLiteral(QUILLORA_SUPPORT_CARDS_VERSION) : running;
}

SupportApplicationCard::SupportApplicationCard(const SupportCardsEnvironment& environment, QWidget* parent)
    : SupportCardFrame(environment, SettingsPopoutCardID::supportApplication, QStringLiteral("Application"),
                       QStringLiteral("sparkles"), applicationGreen(), std::nullopt, 16, parent) {
  setObjectName(QStringLiteral("SupportApplicationCard"));
  auto* name = supportCardText(QStringLiteral("Quillora"), SettingsTextStyle::body, QFont::Bold,
                               SettingsText::Tone::primary);
  QFont big = name->font();
  big.setPixelSize(48);
  name->setFont(big);
  auto* tagline = supportCardText(QStringLiteral("A powerful screenshot and screen recording utility for Linux."),
                                  SettingsTextStyle::title3);
  m_version = supportCardText(QStringLiteral("Version ") + appShortVersionString(), SettingsTextStyle::subheadline);
  for (SettingsText* text : {name, tagline, m_version}) text->setAlignment(Qt::AlignHCenter);
  column()->addWidget(name);
  column()->addWidget(tagline);

  auto* doors = new QVBoxLayout;
  doors->setSpacing(12);
  doors->addWidget(m_version);
  const auto openGuide = m_environment.openGuide;
  m_privacy = supportGlassyButton(QStringLiteral("Privacy, credits, and notes…"), applicationGreen(), true, [openGuide] {
    if (openGuide) openGuide(GuideWindowID::privacyAndCredits);
  });
  m_privacy->setAccessibleDescription(QStringLiteral("Opens privacy, credits, and related notes in a separate window."));
  m_features = supportGlassyButton(QStringLiteral("Explore Features"), applicationGreen(), true, [openGuide] {
    if (openGuide) openGuide(GuideWindowID::quilloraFeatures);
  });
  m_features->setAccessibleDescription(QStringLiteral("Opens the full feature guide in a separate window."));
  doors->addWidget(m_privacy);
  doors->addWidget(m_features);
  column()->addLayout(doors);
  followColorVision([this] {
    m_privacy->setColor(applicationGreen());
    m_features->setColor(applicationGreen());
  });
}

SupportDiagnosticsCard::SupportDiagnosticsCard(const SupportCardsEnvironment& environment, QWidget* parent)
    : SupportCardFrame(environment, SettingsPopoutCardID::supportDiagnostics, QStringLiteral("Diagnostics"),
                       QStringLiteral("stethoscope"), diagnosticsIndigo(), std::nullopt, 16, parent) {
  setObjectName(QStringLiteral("SupportDiagnosticsCard"));
  column()->addWidget(supportCardText(
      QStringLiteral("Open a read-only live view of the current capture run. Copy or export the transcript to include "
                     "with a support ticket. Finished runs are kept on this computer for 30 days. Reset to Defaults and "
                     "uninstall erase them. Diagnostics never start, stop, or change recording."),
      SettingsTextStyle::subheadline));
  const auto open = m_environment.openDiagnostics;
  m_open = SettingsCardParts::optionButton(QStringLiteral("Open Diagnostics…"), diagnosticsIndigo(), true, [open] {
    if (open) open();
  });
  m_open->setAccessibleName(QStringLiteral("Open Diagnostics…"));
  m_open->setAccessibleDescription(QStringLiteral("Opens the diagnostics window."));
  m_open->setToolTip(QStringLiteral("Opens the diagnostics window."));
  column()->addWidget(m_open);
  followColorVision([this] { m_open->setAccentColor(diagnosticsIndigo()); });
}

const QString SupportFactoryDefaultsCard::kBlockedHint =
    QStringLiteral("Stop recording and close the CameraCore window before resetting.");

SupportFactoryDefaultsCard::SupportFactoryDefaultsCard(const SupportCardsEnvironment& environment, QWidget* parent)
    : SupportCardFrame(environment, SettingsPopoutCardID::supportFactoryDefaults, QStringLiteral("Factory defaults"),
                       QStringLiteral("arrow.counterclockwise"), factoryDefaultsYellow(), std::nullopt, 16, parent) {
  setObjectName(QStringLiteral("SupportFactoryDefaultsCard"));
  column()->addWidget(supportCardText(
      QStringLiteral("Restore Quillora preferences to a fresh-install state: recording engine back to MobilityCore, "
                     "in-app browser network off, default colors, and keyboard shortcuts. Erases diagnostic history "
                     "(the 30-day run log). Does not delete files on disk, Recent Captures / Web Capture history, or "
                     "bookmarks. If a Quillora account is signed in on this computer, resetting to factory defaults "
                     "signs that account out."),
      SettingsTextStyle::subheadline));
  m_signOutWarning =
      supportCardText(kSupportSignOutWarning, SettingsTextStyle::subheadline, QFont::DemiBold, SettingsText::Tone::primary);
  column()->addWidget(m_signOutWarning);
  m_reset = SettingsCardParts::optionButton(QStringLiteral("Reset to Defaults…"), factoryDefaultsYellow(), true,
                                            [this] { confirmReset(); });
  m_reset->setAccessibleName(QStringLiteral("Reset to Defaults…"));
  column()->addWidget(m_reset);
  m_blocked = supportCardText(
      QStringLiteral("Stop all recordings and close the CameraCore window before resetting to defaults."),
      SettingsTextStyle::caption);
  column()->addWidget(m_blocked);

  if (m_environment.account)
    connect(m_environment.account, &SupportAccountModel::changed, this, &SupportFactoryDefaultsCard::refresh);
  if (m_environment.recording)
    connect(m_environment.recording, &RecordingManager::stateChanged, this, &SupportFactoryDefaultsCard::refresh);
  followColorVision([this] { m_reset->setAccentColor(factoryDefaultsYellow()); });
  refresh();
}

void SupportFactoryDefaultsCard::refresh() {
  m_signOutWarning->setVisible(m_environment.account && m_environment.account->signedIn());
  const bool allowed = !m_environment.recording || m_environment.recording->canChangeRecordingEngine();
  m_reset->setEnabled(allowed);
  const QString hint = allowed ? QStringLiteral("Restore Quillora preferences to factory defaults. Signs out a signed-in "
                                                "Quillora account on this computer.")
                               : kBlockedHint;
  m_reset->setAccessibleDescription(hint);
  m_reset->setToolTip(hint);
  m_blocked->setVisible(!allowed);
}

void SupportFactoryDefaultsCard::confirmReset() {
  if (m_confirmationShown) return;
  const bool signedIn = m_environment.account && m_environment.account->signedIn();
  AlertRequest request;
  request.title = QStringLiteral("Reset to Defaults?");
  request.message = signedIn ? kSupportSignOutWarning + QStringLiteral("\n\n") + kSupportResetSummary : kSupportResetSummary;
  request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Reset to Defaults")};
  request.style = AlertRequest::Style::warning;
  request.defaultButton = 0;
  request.cancelButton = 0;
  request.destructiveButton = 1;
  m_confirmationShown = true;
  // The reset itself asks again whether it may run: a recording started while the alert was
  // open makes it refuse and change nothing.
  QPointer<SupportFactoryDefaultsCard> self(this);
  const SupportCardsEnvironment env = m_environment;
  AlertPresenter::current().present(request, [self, env](int button) {
    if (self) self->m_confirmationShown = false;
    if (button == 1 && env.applyFactoryDefaults && env.settings) env.applyFactoryDefaults(*env.settings);
  });
}

SupportLegalCard::SupportLegalCard(const SupportCardsEnvironment& environment, QWidget* parent)
    : SupportCardFrame(environment, SettingsPopoutCardID::supportLegal, QStringLiteral("Legal & Policies"),
                       QStringLiteral("doc.text.fill"), SupportSettingsPalette::color(SupportSettingsPalette::Role::legal),
                       std::nullopt, 16, parent) {
  setObjectName(QStringLiteral("SupportLegalCard"));
  m_privacy = new SupportResourceRow(
      m_environment, QStringLiteral("Privacy Policy"),
      QStringLiteral("Review Quillora\u2019s privacy practices and how user data is handled."), std::nullopt,
      QStringLiteral("Privacy Policy"), SupportSettingsPalette::Role::legal, SupportDestination::privacyPolicy);
  m_terms = new SupportResourceRow(
      m_environment, QStringLiteral("Terms of Service"),
      QStringLiteral("Review the terms governing the use of Quillora and its services."), std::nullopt,
      QStringLiteral("Terms of Service"), SupportSettingsPalette::Role::legal, SupportDestination::termsOfService);
  column()->addWidget(m_privacy);
  column()->addWidget(new SettingsRowDivider);
  column()->addWidget(m_terms);
}
