#include "guide/panels/views/screenshot_availability_guide_sheet.h"

#include "guide_windows/layout/views/informational_guide_grid.h"
#include "guide/panels/screenshot_availability_guide_content.h"
#include "hotkeys/hotkey_manager.h"
#include "settings/store/app_settings.h"
#include "ui/controls/views/informational_cards.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/guides/views/informational_guide_parts.h"

#include <QVBoxLayout>

namespace screenshot_availability_sheet_detail {

std::optional<QString> hotkeyTableShortcut() { return HotkeyManager::shared().multiWindowCompanionShortcut(); }

}  // namespace screenshot_availability_sheet_detail

ScreenshotAvailabilityGuideSheet::ScreenshotAvailabilityGuideSheet(AppSettings& settings, QWidget* parent)
    : ScreenshotAvailabilityGuideSheet(settings, screenshot_availability_sheet_detail::hotkeyTableShortcut, parent) {}

ScreenshotAvailabilityGuideSheet::ScreenshotAvailabilityGuideSheet(AppSettings& settings, ShortcutSource shortcut,
                                                                   QWidget* parent)
    : QWidget(parent), m_settings(settings), m_shortcut(std::move(shortcut)) {
  setObjectName(QStringLiteral("ScreenshotAvailabilityGuideSheet"));
  QVBoxLayout* column = InformationalGuideParts::centredColumn(this, 24, 20, 20, Qt::AlignTop | Qt::AlignLeading);
  m_page = column->parentWidget();

  auto* header = new QWidget(m_page);
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(28, 16, 28, 0);
  headerColumn->setSpacing(8);
  headerColumn->addWidget(new SettingsText(
      QStringLiteral("All screenshot capture types. Each card shows which display mode supports it."),
      SettingsTextStyle::body, QFont::DemiBold, SettingsText::Tone::secondary, header));
  headerColumn->addWidget(new SettingsText(QStringLiteral("Display mode is set in Recording → Display Setup."),
                                           SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary,
                                           header));
  column->addWidget(header);
  rebuild();
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::webCaptureNetworkEnabled && m_settings.webCaptureNetworkEnabled() != m_builtWithWebCapture)
      rebuild();
  });
}

void ScreenshotAvailabilityGuideSheet::rebuild() {
  auto* column = static_cast<QVBoxLayout*>(m_page->layout());
  if (m_gridHost) {
    column->removeWidget(m_gridHost);
    delete m_gridHost;
  }
  m_builtWithWebCapture = m_settings.webCaptureNetworkEnabled();
  const QString note = ScreenshotCaptureGuideOptions::multiWindowShortcutNote(m_shortcut ? m_shortcut() : std::nullopt);
  const QList<RecordingMethodCardContent> contents = ScreenshotAvailabilityGuideContent::cards(m_builtWithWebCapture, note);
  m_gridHost = InformationalGuideParts::gridHost(int(contents.size()), m_page, &m_grid);
  for (const RecordingMethodCardContent& content : contents) m_grid->addWidget(new RecordingMethodCard(content, m_gridHost));
  column->addWidget(m_gridHost);
  updateGeometry();
}

QList<RecordingMethodCard*> ScreenshotAvailabilityGuideSheet::cards() const {
  QList<RecordingMethodCard*> cards;
  for (int i = 0; m_grid && i < m_grid->count(); ++i)
    if (auto* card = qobject_cast<RecordingMethodCard*>(m_grid->itemAt(i)->widget())) cards << card;
  return cards;
}
