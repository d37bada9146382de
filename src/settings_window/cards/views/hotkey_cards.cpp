#include "settings_window/cards/views/hotkey_cards.h"

#include "colour_vision/colour_vision_mapping.h"
#include "hotkeys/hotkey_manager.h"
#include "hotkeys/hotkey_recorder.h"
#include "hotkeys/views/hotkey_recorder_view.h"
#include "platform/foundation/notification_center.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/cards/views/custom_hotkey_row.h"
#include "settings_window/cards/views/settings_popout_ineligible_message.h"
#include "ui/theme/views/informational_views.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/theme/views/settings_card_host.h"

#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool sameRows(const QList<ShortcutCardRow>& a, const QList<ShortcutCardRow>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    const ShortcutCardRow& x = a.at(i);
    const ShortcutCardRow& y = b.at(i);
    if (x.title != y.title || x.description != y.description || x.action != y.action || x.icon != y.icon ||
        x.showInfo != y.showInfo || x.infoText != y.infoText)
      return false;
  }
  return true;
}

}  // namespace

struct SettingsPopoutHotkeysCard::Built {
  QString state;  // availability, host and notice, as one text
  QList<ShortcutCardRow> rows;
};

SettingsPopoutHotkeysCard::SettingsPopoutHotkeysCard(SettingsPopoutCardID id, AppSettings& settings,
                                                     HotkeyManager& manager, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), m_id(id), m_settings(settings), m_manager(manager), m_scheduler(scheduler) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId) { scheduleRefresh(); });
  if (id == SettingsPopoutCardID::screenshotShortcuts || id == SettingsPopoutCardID::generalHotkeys)
    connect(&m_manager, &HotkeyManager::hotkeysChanged, this, &SettingsPopoutHotkeysCard::scheduleRefresh);
  // The parked panels announce every park and pop-in as a change of Quillora's own windows.
  if (id == SettingsPopoutCardID::generalHotkeys)
    m_parkedObserver = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QuilloraOwnWindowsVisibilityChanged"), [this](const Notification&) { scheduleRefresh(); },
        nullptr, this);
  refresh();
}

SettingsPopoutHotkeysCard::~SettingsPopoutHotkeysCard() {
  if (m_parkedObserver) NotificationCenter::defaultCenter().removeObserver(m_parkedObserver);
}

SettingsPopoutHotkeysCard::Built SettingsPopoutHotkeysCard::current() const {
  const ShortcutCardRows::Availability availability = ShortcutCardRows::availability(m_id, m_settings);
  const bool separate = SettingsCardHost::hostMode(this) != SettingsCardPopoutHostMode::fullSettings;
  Built built;
  if (!availability.available) {
    built.state = separate ? QStringLiteral("message:") + availability.message : QStringLiteral("none");
    return built;
  }
  built.state = QStringLiteral("card:") + ShortcutCardRows::notice(m_id, m_settings).value_or(QString()) +
                QStringLiteral(":") + colorblindAdjustedColor(ShortcutCardRows::frame(m_id).color).name();
  built.rows = ShortcutCardRows::rows(m_id, m_settings, m_manager, SettingsParkedCompanionsStore::hasParkedCards());
  return built;
}

QStringList SettingsPopoutHotkeysCard::rowTitles() const {
  QStringList titles;
  for (const ShortcutCardRow& row : m_builtRows) titles << row.title;
  return titles;
}

void SettingsPopoutHotkeysCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scheduleRefresh();  // the host is known once the card sits in its window
}

void SettingsPopoutHotkeysCard::scheduleRefresh() {
  if (m_refreshScheduled) return;
  m_refreshScheduled = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_refreshScheduled = false;
        refresh();
      },
      Qt::QueuedConnection);
}

void SettingsPopoutHotkeysCard::refresh() {
  // A row the user is recording a shortcut in stays until the recording ends.
  for (CustomHotkeyRow* row : std::as_const(m_rows))
    if (row->recorderView() && row->recorderView()->recorder().isRecording()) {
      QTimer::singleShot(250, this, &SettingsPopoutHotkeysCard::scheduleRefresh);
      return;
    }
  const Built built = current();
  if (m_shown && built.state == m_builtState && sameRows(built.rows, m_builtRows)) return;
  if (!m_shown && built.state == QLatin1String("none") && m_builtState == built.state) return;
  if (m_shown) {
    m_shown->hide();
    m_shown->deleteLater();
  }
  m_shown = nullptr;
  m_box = nullptr;
  m_message = nullptr;
  m_rows.clear();
  m_builtState = built.state;
  m_builtRows = built.rows;
  if (built.state.startsWith(QLatin1String("message:"))) {
    m_message = new SettingsPopoutIneligibleMessage(ShortcutCardRows::availability(m_id, m_settings).message);
    m_shown = m_message;
  } else if (built.state.startsWith(QLatin1String("card:"))) {
    const ShortcutCardRows::Frame frame = ShortcutCardRows::frame(m_id);
    const QColor accent = colorblindAdjustedColor(frame.color);
    auto* content = new QWidget;
    auto* rowsColumn = new QVBoxLayout(content);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(16);
    if (const std::optional<QString> notice = ShortcutCardRows::notice(m_id, m_settings)) {
      auto* noticeRow = new InformationalNoticeRow(*notice, colorblindAdjustedColor(QColor(255, 59, 48)));
      noticeRow->setObjectName(QStringLiteral("shortcutCardNotice"));
      rowsColumn->addWidget(noticeRow);
    }
    for (const ShortcutCardRow& spec : built.rows) {
      CustomHotkeyRow::Texts texts{spec.title, spec.description, spec.action, spec.icon, spec.showInfo, spec.infoText};
      auto* row = new CustomHotkeyRow(texts, m_manager, m_scheduler, content);
      row->setHighlightedScrollTarget(m_highlighted);
      rowsColumn->addWidget(row);
      m_rows << row;
    }
    m_box = new ModernGroupBox(frame.title, frame.symbol, accent, content);
    m_box->setPopoutCardID(SettingsPopoutCardIDs::rawValue(m_id));
    m_shown = m_box;
  }
  if (m_shown) layout()->addWidget(m_shown);
}

void SettingsPopoutHotkeysCard::setHighlightedScrollTarget(const std::optional<QString>& target) {
  m_highlighted = target;
  for (CustomHotkeyRow* row : m_rows) row->setHighlightedScrollTarget(target);
}

SettingsPopoutScreenshotShortcutsCard::SettingsPopoutScreenshotShortcutsCard(AppSettings& settings,
                                                                             HotkeyManager& manager,
                                                                             Scheduler& scheduler, QWidget* parent)
    : SettingsPopoutHotkeysCard(SettingsPopoutCardID::screenshotShortcuts, settings, manager, scheduler, parent) {}

SettingsPopoutMultiDisplayCaptureHotkeysCard::SettingsPopoutMultiDisplayCaptureHotkeysCard(AppSettings& settings,
                                                                                           HotkeyManager& manager,
                                                                                           Scheduler& scheduler,
                                                                                           QWidget* parent)
    : SettingsPopoutHotkeysCard(SettingsPopoutCardID::multiDisplayCaptureHotkeys, settings, manager, scheduler,
                                parent) {}

SettingsPopoutRecordingHotkeysCard::SettingsPopoutRecordingHotkeysCard(AppSettings& settings, HotkeyManager& manager,
                                                                       Scheduler& scheduler, QWidget* parent)
    : SettingsPopoutHotkeysCard(SettingsPopoutCardID::recordingHotkeys, settings, manager, scheduler, parent) {}

SettingsPopoutCameraHotkeysCard::SettingsPopoutCameraHotkeysCard(AppSettings& settings, HotkeyManager& manager,
                                                                 Scheduler& scheduler, QWidget* parent)
    : SettingsPopoutHotkeysCard(SettingsPopoutCardID::cameraHotkeys, settings, manager, scheduler, parent) {}

SettingsPopoutGeneralHotkeysCard::SettingsPopoutGeneralHotkeysCard(AppSettings& settings, HotkeyManager& manager,
                                                                   Scheduler& scheduler, QWidget* parent)
    : SettingsPopoutHotkeysCard(SettingsPopoutCardID::generalHotkeys, settings, manager, scheduler, parent) {}

SettingsPopoutMagnifierHotkeysCard::SettingsPopoutMagnifierHotkeysCard(AppSettings& settings, HotkeyManager& manager,
                                                                       Scheduler& scheduler, QWidget* parent)
    : SettingsPopoutHotkeysCard(SettingsPopoutCardID::magnifierHotkeys, settings, manager, scheduler, parent) {}
