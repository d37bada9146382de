#include "settings_window/guide_sections/views/recording_tab_guide_chips.h"

#include "settings_window/guide_sections/views/guide_chip_button.h"
#include "settings_window/guide_sections/views/guide_chip_flow_layout.h"
#include "guide_windows/guide_panel_doors.h"
#include "guide_windows/views/guide_window_controller.h"
#include "settings/store/app_settings.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/theme_symbol.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <QPixmap>
#include <QVBoxLayout>

RecordingTabGuidesSection::RecordingTabGuidesSection(AppSettings& settings, bool isQuickSetupEnabled, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_isQuickSetupEnabled(isQuickSetupEnabled) {
  setObjectName(QStringLiteral("RecordingTabGuidesSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSpacing);

  auto* heading = new QWidget(this);
  auto* headingRow = new QHBoxLayout(heading);
  headingRow->setContentsMargins(0, 0, 0, 0);
  headingRow->setSpacing(4);
  auto* symbol = new QLabel(heading);
  const qreal ratio = devicePixelRatioF();
  QPixmap book(QSize(12, 12) * ratio);
  book.setDevicePixelRatio(ratio);
  book.fill(Qt::transparent);
  {
    QPainter painter(&book);
    ThemeSymbol::paint(painter, QRectF(0, 0, 12, 12), QStringLiteral("book"), 11,
                       ThemeSystemColors::secondary(ThemeSystemColors::schemeOf(palette())));
  }
  symbol->setPixmap(book);
  headingRow->addWidget(symbol);
  auto* title = new QLabel(tr("Guides"), heading);
  title->setObjectName(QStringLiteral("RecordingTabGuidesTitle"));
  title->setTextFormat(Qt::PlainText);
  QFont font = title->font();
  font.setPointSizeF(std::max(7.0, font.pointSizeF() - 2));
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  title->setForegroundRole(QPalette::PlaceholderText);
  headingRow->addWidget(title);
  headingRow->addStretch(1);
  column->addWidget(heading);

  auto* chipHost = new QWidget(this);
  m_flow = new GuideChipFlowLayout(kSpacing, chipHost);
  column->addWidget(chipHost);
  rebuild();
  // Chips come and go with the engine and the all-displays mode; their tints follow colour vision.
  connect(&settings, &AppSettings::settingChanged, this, [this] { rebuild(); });
}

void RecordingTabGuidesSection::setQuickSetupEnabled(bool enabled) {
  if (enabled == m_isQuickSetupEnabled) return;
  m_isQuickSetupEnabled = enabled;
  rebuild();
}

GuideChipButton* RecordingTabGuidesSection::chip(const QString& label) const {
  for (GuideChipButton* button : m_chips)
    if (button->text() == label) return button;
  return nullptr;
}

QuilloraSettingsIconMode RecordingTabGuidesSection::iconMode() const {
  QuilloraUITheme theme = m_settings.uiThemeCase();
  ColorScheme scheme = ThemeSystemColors::schemeOf(palette());
  if (const ThemedRoot* root = ThemedRoot::of(this)) {
    theme = root->theme();
    scheme = root->colorScheme();
  }
  return QuilloraUIThemes::definition(theme, scheme).effects.settingsIconMode;
}

bool RecordingTabGuidesSection::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::ParentChange) {
    const QuilloraSettingsIconMode mode = iconMode();
    for (GuideChipButton* button : m_chips) button->setIconMode(mode);
  }
  return QWidget::event(event);
}

void RecordingTabGuidesSection::rebuild() {
  const QList<RecordingTabGuideChips::Entry> entries = RecordingTabGuideChips::chips(m_settings, m_isQuickSetupEnabled);
  // Most settings leave the row as it is: keep the chips then.
  bool same = entries.size() == m_chips.size();
  for (int i = 0; same && i < entries.size(); ++i)
    same = m_chips[i]->text() == entries[i].label && m_chips[i]->tint() == entries[i].tint &&
           m_chips[i]->isEnabled() == entries[i].enabled;
  if (same && !m_chips.isEmpty()) return;
  // The chips may be rebuilt from a click of one of them: the old ones go once it has returned.
  for (GuideChipButton* button : m_chips) {
    m_flow->removeWidget(button);
    button->hide();
    button->deleteLater();
  }
  m_chips.clear();
  const QuilloraSettingsIconMode mode = iconMode();
  for (const RecordingTabGuideChips::Entry& entry : entries) {
    auto* button = new GuideChipButton(entry.label, entry.systemImage, entry.tint, m_flow->parentWidget());
    button->setIconMode(mode);
    button->setEnabled(entry.enabled);
    const RecordingTabGuideChips::Chip chip = entry.chip;
    connect(button, &QAbstractButton::clicked, this, [chip] { open(chip); });
    m_flow->addWidget(button);
    button->show();
    m_chips.append(button);
  }
  m_flow->invalidate();
  updateGeometry();
}

void RecordingTabGuidesSection::open(RecordingTabGuideChips::Chip chip) {
  switch (chip) {
    case RecordingTabGuideChips::Chip::quickSetup: GuideWindowController::show(GuideWindowID::quickSetup); return;
    case RecordingTabGuideChips::Chip::engineComparison: GuidePanelDoors::present(GuidePanelDoor::engineComparison); return;
    case RecordingTabGuideChips::Chip::displayQuality:
      GuidePanelDoors::present(GuidePanelDoor::displayQualityChooser);
      return;
    case RecordingTabGuideChips::Chip::allDisplays: GuideWindowController::show(GuideWindowID::allDisplaysAudio); return;
  }
}
