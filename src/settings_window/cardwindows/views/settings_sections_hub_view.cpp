#include "settings_window/cardwindows/views/settings_sections_hub_view.h"

#include "colour_vision/colour_vision_mapping.h"
#include "colour_vision/colour_vision_settings.h"
#include "settings/store/app_settings.h"
#include "settings/store/system_colors.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "ui/controls/views/settings_row_divider.h"
#include "support/backend/support_admin_session.h"
#include "ui/kit/views/tools_hub_row.h"
#include "ui/kit/views/tools_label.h"
#include "ui/kit/views/tools_section_header.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/option_group_keys.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace settings_sections_hub_detail {

using Category = SettingsSectionsHubNavigatorCategory;

// A box of rows, a divider before every row but the first.
QWidget* rowBox(const QList<QWidget*>& rows) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (int i = 0; i < rows.size(); ++i) {
    if (i > 0) column->addWidget(new SettingsRowDivider);
    column->addWidget(rows.at(i));
  }
  return new ToolsHubCard(holder);
}

QWidget* group(QWidget* header, QWidget* box) {
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(header);
  column->addWidget(box);
  return block;
}

}  // namespace settings_sections_hub_detail

using namespace settings_sections_hub_detail;

SettingsSectionsHubView::SettingsSectionsHubView(SettingsCardSliceWindows& cards,
                                                 SettingsSectionsHubNavigatorCoordinator& coordinator,
                                                 SectionsProvider sections, QWidget* parent)
    : QWidget(parent), m_cards(cards), m_coordinator(coordinator), m_sections(std::move(sections)) {
  setObjectName(QStringLiteral("SettingsSectionsHub"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* picker = new QWidget;
  picker->setObjectName(QStringLiteral("SettingsSectionsHubCategoryPicker"));
  auto* pickerColumn = new QVBoxLayout(picker);
  pickerColumn->setContentsMargins(16, 16, 16, 24);
  pickerColumn->setSpacing(12);
  auto* segments = new QHBoxLayout;
  segments->setSpacing(8);
  for (Category category : {Category::fullSettings, Category::sectionWindows}) {
    auto* segment = new SelectableOptionButton(SettingsSectionsHub::categoryTitle(category));
    segment->setObjectName(QStringLiteral("SettingsSectionsHubCategory.") + SettingsSectionsHub::categoryRawValue(category));
    segment->setAccessibleName(segment->text());
    segment->setCornerRadius(8);
    segment->setCompact(true);
    segment->setOptionLayout(SelectableOptionButtonLayout::roundedRect);
    segment->setShowsAccentFill(true);
    connect(segment, &QAbstractButton::clicked, this, [this, category] {
      if (category == Category::sectionWindows && this->sections().isEmpty()) return;
      m_coordinator.setSelectedCategory(category);
    });
    segments->addWidget(segment, 1);
    (category == Category::fullSettings ? m_fullSettings : m_sectionWindows) = segment;
  }
  m_sectionWindows->setGraphicsEffect(new QGraphicsOpacityEffect(m_sectionWindows));
  OptionGroupKeys::formGroup({m_fullSettings, m_sectionWindows});
  pickerColumn->addLayout(segments);
  m_caption = new ToolsLabel(QString(), ToolsTextStyle::caption, QFont::Normal, ToolsLabel::Foreground::secondary);
  m_caption->setObjectName(QStringLiteral("SettingsSectionsHubCaption"));
  pickerColumn->addWidget(m_caption);
  column->addWidget(picker);

  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  column->addWidget(divider);

  m_scroll = new QScrollArea;
  m_scroll->setObjectName(QStringLiteral("SettingsSectionsHubList"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(m_scroll, 1);

  AppSettings& settings = *m_cards.environment().settings;
  connect(&settings, &AppSettings::settingChanged, this, &SettingsSectionsHubView::scheduleRebuild);
  connect(&m_coordinator, &SettingsSectionsHubNavigatorCoordinator::selectedCategoryChanged, this,
          &SettingsSectionsHubView::scheduleRebuild);
  if (SupportAdminSession* admin = m_cards.environment().adminSession)
    connect(admin, &SupportAdminSession::isAccountAdminChanged, this, &SettingsSectionsHubView::scheduleRebuild);
  colorVisionChangeObserver(settings, this, [this] { scheduleRebuild(); });
  rebuild();
}

SelectableOptionButton* SettingsSectionsHubView::segment(Category category) const {
  return category == Category::fullSettings ? m_fullSettings : m_sectionWindows;
}

QWidget* SettingsSectionsHubView::listContent() const { return m_scroll->widget(); }

QList<SettingsSectionsHubSection> SettingsSectionsHubView::sections() const {
  const AppSettings& settings = *m_cards.environment().settings;
  return m_sections ? m_sections(settings) : SettingsSectionsHub::hubSections(settings);
}

// The card rows ask for the administrator flag afresh whenever the hub comes on screen.
void SettingsSectionsHubView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (SupportAdminSession* admin = m_cards.environment().adminSession;
      admin && m_coordinator.selectedCategory() == Category::sectionWindows)
    admin->refreshAdminStatus();
}

void SettingsSectionsHubView::scheduleRebuild() {
  if (m_rebuildQueued) return;
  m_rebuildQueued = true;
  QMetaObject::invokeMethod(this, [this] {
    m_rebuildQueued = false;
    rebuild();
  }, Qt::QueuedConnection);
}

void SettingsSectionsHubView::rebuild() {
  const bool available = !sections().isEmpty();
  m_coordinator.reconcile(available);
  const Category selected = m_coordinator.selectedCategory();

  m_fullSettings->setAccentColor(colorblindAdjustedColor(SystemColors::blue()));
  m_sectionWindows->setAccentColor(colorblindAdjustedColor(SystemColors::green()));
  m_fullSettings->setSelected(selected == Category::fullSettings);
  m_sectionWindows->setSelected(selected == Category::sectionWindows);
  static_cast<QGraphicsOpacityEffect*>(m_sectionWindows->graphicsEffect())->setOpacity(available ? 1.0 : 0.45);
  m_sectionWindows->setProperty("inert", !available);
  m_caption->setText(selected == Category::sectionWindows ? QStringLiteral("Open a settings slice from this list.")
                                                          : QStringLiteral("Open a tab in the main Settings window."));

  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* stack = new QVBoxLayout(body);
  stack->setContentsMargins(24, 24, 24, 24);
  stack->setSpacing(24);
  stack->addWidget(selected == Category::sectionWindows ? sectionWindowsContent() : fullSettingsContent());
  stack->addStretch(1);
  m_scroll->setWidget(body);  // deletes the previous list
}

QWidget* SettingsSectionsHubView::fullSettingsContent() {
  QList<QWidget*> rows;
  for (const SettingsSectionsHubTabRow& tab : SettingsSectionsHub::tabRows()) {
    auto* row = new ToolsHubRow(tab.symbol, SettingsSectionsHub::hubTabAccentColor(tab.tab), tab.title, tab.subtitle,
                                QStringLiteral("arrow.right.circle"), false);
    row->setObjectName(QStringLiteral("fullSettingsTab.") + settingsTabRawValue(tab.tab));
    row->setAccessibleName(QStringLiteral("Open ") + tab.title + QStringLiteral(" in full Settings"));
    const SettingsTab target = tab.tab;
    connect(row, &ToolsHubRow::clicked, this, [this, target] {
      if (m_cards.environment().openSettingsWindow) m_cards.environment().openSettingsWindow(target);
    });
    rows << row;
  }
  return group(new ToolsSectionHeader(QStringLiteral("Full Settings"), true, 0.6), rowBox(rows));
}

QWidget* SettingsSectionsHubView::sectionWindowsContent() {
  const QList<SettingsSectionsHubSection> sections = this->sections();
  if (sections.isEmpty()) {
    auto* none = new ToolsLabel(QStringLiteral("No settings slices are available for the current recording engine."),
                                ToolsTextStyle::body, QFont::Normal, ToolsLabel::Foreground::secondary);
    none->setObjectName(QStringLiteral("SettingsSectionsHubNoSlices"));
    return none;
  }
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);
  for (const SettingsSectionsHubSection& section : sections) {
    QList<QWidget*> rows;
    for (SettingsPopoutCardID card : section.items) {
      const QString title = SettingsPopoutCardIDs::title(card);
      auto* row = new ToolsHubRow(SettingsPopoutCardIDs::symbolName(card), SettingsPopoutCardIDs::tint(card), title,
                                  SettingsPopoutCardIDs::subtitle(card), QStringLiteral("arrow.up.right.square"), false);
      row->setObjectName(QStringLiteral("sectionWindowCard.") + SettingsPopoutCardIDs::rawValue(card));
      row->setAccessibleName(QStringLiteral("Open ") + title + QStringLiteral(" as a settings slice"));
      connect(row, &ToolsHubRow::clicked, this, [this, card] { m_cards.show(card); });
      rows << row;
    }
    auto* block = group(new ToolsSectionHeader(section.label, true, 0.5), rowBox(rows));
    block->setObjectName(QStringLiteral("SettingsSectionsHubGroup.") + section.label);
    column->addWidget(block);
  }
  return holder;
}
