#include "settings_window/tabs/recording/views/recording_tab_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings_window/guide_sections/recording_engine_guide_section.h"
#include "platform/foundation/notification_center.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "settings/store/system_colors.h"
#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/cards/views/settings_popout_display_setup_card.h"
#include "settings_window/cards/views/settings_popout_engine_and_quality_card.h"
#include "settings_window/cards/views/settings_popout_recording_target_card.h"
#include "settings_window/cards/views/settings_slice_card_content.h"
#include "ui/controls/views/adaptive_card_row.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/tabs/exclusions/views/exclusion_cards.h"
#include "settings_window/tabs/recording/views/app_core_audio_settings_view.h"
#include "settings_window/tabs/recording/views/app_core_game_clients_manager.h"
#include "ui/theme/views/informational_views.h"
#include "ui/theme/views/modern_group_box.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace recording_tab_detail {

std::function<QWidget*()>& microphoneLevelCardBuilder() {
  static std::function<QWidget*()> builder;
  return builder;
}

QWidget* makeRecognizedGameAppsBox(AppSettings& settings) {
  auto* box = new ModernGroupBox(QObject::tr("Recognized Game Apps"), QStringLiteral("gamecontroller.fill"),
                                 colorblindAdjustedColor(SystemColors::purple()), new AppCoreGameClientsManager(settings));
  box->setInfoPopoverText(QObject::tr(
      "For AppCore window recording with Per-App Audio (directly under Application Audio Capture). Add your game "
      "launcher, then pick the game window if the launcher and game are separate programs. Titles Quillora already "
      "knows are supported without setup here."));
  box->setObjectName(QStringLiteral("recognizedGameAppsCardGroup"));
  return box;
}

}  // namespace recording_tab_detail

using namespace recording_tab_detail;

void RecordingTabView::setCameraCoreMicrophoneLevelCardBuilder(std::function<QWidget*()> builder) {
  microphoneLevelCardBuilder() = std::move(builder);
}

RecordingTabView::RecordingTabView(AppSettings& settings, RecordingManager& recordingManager, NotificationCenter& center,
                                   QWidget* parent)
    : QScrollArea(parent), m_settings(settings), m_manager(recordingManager), m_center(center) {
  setObjectName(QStringLiteral("recording"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_page = new QWidget;
  m_page->setObjectName(QStringLiteral("RecordingTabPage"));
  auto* column = new QVBoxLayout(m_page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(24);

  column->addWidget(makeHeader());
  m_guide = new RecordingEngineGuideSection(settings, m_page);
  column->addWidget(m_guide);
  m_displaySetup = new SettingsPopoutDisplaySetupCard(settings, m_page);
  column->addWidget(m_displaySetup);
  m_engineGroup = new QWidget(m_page);
  m_engineGroup->setObjectName(QStringLiteral("recordingTabEngineCards"));
  m_engineGroupLayout = new QVBoxLayout(m_engineGroup);
  m_engineGroupLayout->setContentsMargins(0, 0, 0, 0);
  m_engineGroupLayout->setSpacing(24);
  column->addWidget(m_engineGroup);
  m_exclusions = new SettingsPopoutRecordingExclusionsCard(settings, recordingManager, m_page);
  column->addWidget(m_exclusions);

  // Side by side where each card gets the width of its own window's minimum, else stacked.
  auto* engineRow = new AdaptiveCardRow(24, m_page);
  engineRow->setObjectName(QStringLiteral("recordingTabEngineAndTargetRow"));
  m_engine = new SettingsPopoutEngineAndQualityCard(settings, recordingManager, {}, m_page);
  engineRow->addCard(m_engine, SettingsPopoutCardIDs::minimumWindowSize(SettingsPopoutCardID::engineAndQuality).width());
  m_target = new SettingsPopoutRecordingTargetCard(settings, m_page);
  engineRow->addCard(m_target, SettingsPopoutCardIDs::minimumWindowSize(SettingsPopoutCardID::recordingTarget).width());
  column->addWidget(engineRow);
  m_microphoneLevelSlot = new QWidget(m_page);
  m_microphoneLevelSlot->setObjectName(QStringLiteral("cameraCoreMicrophoneLevelSlot"));
  auto* slot = new QVBoxLayout(m_microphoneLevelSlot);
  slot->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_microphoneLevelSlot);
  column->addStretch(1);
  setWidget(m_page);

  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    // The four settings that decide which targets are allowed: a change (not the first showing)
    // has the settings correct the target.
    if (id == SettingId::displayMode || id == SettingId::appCoreAudioCaptureMode ||
        id == SettingId::appCoreCaptureShape || id == SettingId::recordingEngine)
      m_settings.adjustRecordingTargetAfterInit();
    scheduleRefresh();
  });
  connect(&settings, &AppSettings::objectWillChange, this, &RecordingTabView::scheduleRefresh);
  for (const QString& name : {QStringLiteral("QuilloraScrollToRecordingTargetCard"),
                              QStringLiteral("QuilloraScrollToRecognizedGameAppsCard")}) {
    const QString identity = name == QLatin1String("QuilloraScrollToRecordingTargetCard")
                                 ? QStringLiteral("recordingTargetCardGroup")
                                 : QStringLiteral("recognizedGameAppsCardGroup");
    m_observers << center.addObserver(
        name,
        [this, identity](const Notification&) {
          // After the pending redraw, so a card the same change brings is there to scroll to.
          QTimer::singleShot(0, this, [this, identity] {
            if (m_refreshPending) refresh();
            scrollToCard(identity);
          });
        },
        nullptr, this);
  }
  refresh();
}

RecordingTabView::~RecordingTabView() {
  for (quint64 token : m_observers) m_center.removeObserver(token);
}

QWidget* RecordingTabView::makeHeader() {
  auto* header = new QWidget(m_page);
  header->setObjectName(QStringLiteral("recordingTabHeader"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 8);
  row->addWidget(new SettingsTabHeaderIcon(QStringLiteral("record.circle.fill"), colorblindAdjustedColor(SystemColors::red())),
                 0, Qt::AlignVCenter);
  row->addWidget(new SettingsText(tr("Recording"), SettingsTextStyle::headerTitle, QFont::Bold, SettingsText::Tone::primary),
                 0, Qt::AlignVCenter);
  row->addStretch(1);
  return header;
}

void RecordingTabView::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  if (!m_checkedOnShow) {
    m_checkedOnShow = true;
    m_settings.adjustRecordingTargetAfterInit();
  }
}

void RecordingTabView::scheduleRefresh() {
  if (m_refreshPending) return;
  m_refreshPending = true;
  // Later, so a click that changed a setting has returned before its card goes.
  QTimer::singleShot(0, this, &RecordingTabView::refresh);
}

QString RecordingTabView::engineCardsSignature() const {
  const QString engine = m_settings.recordingEngine();
  const bool selection = RecordingTargetCatalog::isSelectionTarget(m_settings.recordingTarget());
  const bool audioOnly = isAppCoreAudioOnlyCapture(m_settings);
  const bool gameApps = m_settings.isAppCoreWindowTargetAllowed() && !audioOnly;
  return QStringLiteral("%1|%2|%3|%4").arg(engine).arg(selection).arg(audioOnly).arg(gameApps);
}

void RecordingTabView::rebuildEngineCards() {
  while (QLayoutItem* item = m_engineGroupLayout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  m_appCoreAudio = nullptr;
  m_gameApps = nullptr;
  const QString engine = m_settings.recordingEngine();
  const bool selection = RecordingTargetCatalog::isSelectionTarget(m_settings.recordingTarget());
  const bool audioOnly = isAppCoreAudioOnlyCapture(m_settings);
  if (engine == QLatin1String("sc")) {
    if (!selection)
      if (QWidget* camera = SettingsSliceCardContent::buildCardView(SettingsPopoutCardID::cameraCapture))
        m_engineGroupLayout->addWidget(camera);
  } else if (engine == QLatin1String("appcore")) {
    m_appCoreAudio = new AppCoreAudioSettingsView(m_settings, SystemColors::teal());
    m_engineGroupLayout->addWidget(m_appCoreAudio);
    if (m_settings.isAppCoreWindowTargetAllowed() && !audioOnly) {
      m_gameApps = static_cast<ModernGroupBox*>(makeRecognizedGameAppsBox(m_settings));
      m_engineGroupLayout->addWidget(m_gameApps);
    }
    if (!selection && !audioOnly)
      if (QWidget* camera = SettingsSliceCardContent::buildCardView(SettingsPopoutCardID::cameraCapture))
        m_engineGroupLayout->addWidget(camera);
  } else if (engine == QLatin1String("cameracore")) {
    if (QWidget* cameras = SettingsSliceCardContent::buildCardView(SettingsPopoutCardID::cameraCoreCameraSelection))
      m_engineGroupLayout->addWidget(cameras);
  }
  m_engineGroup->setVisible(m_engineGroupLayout->count() > 0);
}

void RecordingTabView::refresh() {
  m_refreshPending = false;
  m_guide->setVisible(m_settings.showInformationNotes());
  const QString signature = engineCardsSignature();
  if (signature != m_engineSignature) {
    m_engineSignature = signature;
    rebuildEngineCards();
  }
  const bool cameraCore = m_settings.recordingEngine() == QLatin1String("cameracore");
  m_target->setVisible(!cameraCore);
  if (cameraCore && !m_microphoneLevelCard && microphoneLevelCardBuilder()) {
    m_microphoneLevelCard = microphoneLevelCardBuilder()();
    if (m_microphoneLevelCard) m_microphoneLevelSlot->layout()->addWidget(m_microphoneLevelCard);
  } else if (!cameraCore && m_microphoneLevelCard) {
    m_microphoneLevelCard->hide();
    m_microphoneLevelCard->deleteLater();
    m_microphoneLevelCard = nullptr;
  }
  m_microphoneLevelSlot->setVisible(cameraCore && m_microphoneLevelCard);
}

QStringList RecordingTabView::engineCards() const {
  QStringList names;
  for (int i = 0; i < m_engineGroupLayout->count(); ++i)
    if (QWidget* widget = m_engineGroupLayout->itemAt(i)->widget()) names << widget->objectName();
  return names;
}

QStringList RecordingTabView::shownItems() const {
  QStringList names;
  auto add = [&names](QWidget* widget) {
    if (widget && !widget->isHidden()) names << widget->objectName();
  };
  add(m_page->findChild<QWidget*>(QStringLiteral("recordingTabHeader")));
  add(m_guide);
  add(m_displaySetup);
  if (!m_engineGroup->isHidden()) names << engineCards();
  add(m_exclusions);
  add(m_engine);
  add(m_target);
  if (!m_microphoneLevelSlot->isHidden() && m_microphoneLevelCard) names << m_microphoneLevelCard->objectName();
  return names;
}

bool RecordingTabView::scrollToCard(const QString& identity) {
  QWidget* target = nullptr;
  for (QWidget* candidate : m_page->findChildren<QWidget*>(identity))
    if (candidate->isVisibleTo(m_page)) {
      target = candidate;
      break;
    }
  if (!target) return false;
  m_page->layout()->activate();
  QScrollBar* bar = verticalScrollBar();
  auto* animation = new QPropertyAnimation(bar, "value", this);
  animation->setDuration(350);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  animation->setStartValue(bar->value());
  animation->setEndValue(std::min(target->mapTo(m_page, QPoint()).y(), bar->maximum()));
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  return true;
}
