#include "guide/views/feature_navigation_diagram_frame.h"

#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "guide_windows/layout/views/flow_layout.h"
#include "guide/views/feature_guide_rows.h"
#include "hotkeys/hotkey_manager.h"
#include "settings/store/app_settings.h"
#include "ui/controls/views/compact_info_panel.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>

using namespace GuideViewParts;

FeatureGuideNumberBadge::FeatureGuideNumberBadge(int number, const QColor& accent, int side, int fontPixels,
                                                 QWidget* parent)
    : QWidget(parent), m_number(number), m_accent(accent), m_fontPixels(fontPixels) {
  setFixedSize(side, side);
}

void FeatureGuideNumberBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = m_accent;
  fill.setAlphaF(0.15f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(rect()));
  QFont f = font();
  f.setPixelSize(m_fontPixels);
  f.setBold(true);
  painter.setFont(f);
  painter.setPen(m_accent);
  painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

FeatureNavigationDiagramHost::FeatureNavigationDiagramHost(const QString& title, InformationalGuideFrame frame,
                                                           AppSettings& settings, HotkeyManager* hotkeys,
                                                           const QSet<SettingId>& settingsRead, QWidget* parent)
    : GuideRebuildingView(settings, parent), m_title(title), m_frame(frame), m_hotkeys(hotkeys) {
  if (hotkeys) connect(hotkeys, &HotkeyManager::hotkeysChanged, this, [this] { scheduleRebuild(); });
  if (!settingsRead.isEmpty())
    connect(&settings, &AppSettings::settingChanged, this, [this, settingsRead](SettingId id) {
      if (settingsRead.contains(id)) scheduleRebuild();
    });
}

QWidget* FeatureNavigationDiagramHost::buildContent() {
  auto* holder = new QWidget;
  auto* centring = row(holder, 0);
  auto* body = new QWidget;
  body->setMaximumWidth(720);
  body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* padding = column(body, 0, QMargins(28, 24, 28, 24));
  padding->addWidget(buildBody());
  centring->addStretch(0);
  centring->addWidget(body, 1);
  centring->addStretch(0);
  return holder;
}

QString FeatureNavigationDiagramHost::shortcut(const QString& action) const {
  return m_hotkeys ? m_hotkeys->shortcutDisplayString(action) : QString();
}

NavigationDiagramTexts::ShortcutText FeatureNavigationDiagramHost::shortcutText() const {
  return [this](const QString& action) { return shortcut(action); };
}

namespace FeatureNavigationDiagramParts {

QWidget* stepCard(const FeatureNavigationDiagramStep& step, const QColor& accent) {
  auto* card = new GuideSurface(10);
  card->setObjectName(QStringLiteral("featureNavigationStep.") + step.id);
  FeatureGuideAnchor::mark(card, step.id);
  card->setAccessibleName(step.title);
  auto* layout = row(card, 12, QMargins(12, 10, 12, 10));
  layout->addWidget(new FeatureGuideNumberBadge(step.number, accent, 26, 10), 0, Qt::AlignTop);
  auto* texts = new QWidget;
  auto* stack = column(texts, 4);
  auto* titleRow = new QWidget;
  auto* line = row(titleRow, 6);
  line->addWidget(symbol(step.symbolName, 10, accent));
  line->addWidget(text(step.title, SettingsTextStyle::subheadline, QFont::DemiBold), 1);
  stack->addWidget(titleRow);
  SettingsText* detail = text(step.detail, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary);
  detail->setObjectName(QStringLiteral("featureNavigationStepDetail"));
  stack->addWidget(detail);
  layout->addWidget(texts, 1);
  return card;
}

QWidget* stepsColumn(const QList<FeatureNavigationDiagramStep>& steps, const QColor& accent) {
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("featureNavigationSteps"));
  auto* stack = column(holder, 0);
  for (int i = 0; i < steps.size(); ++i) {
    stack->addWidget(stepCard(steps.at(i), accent));
    if (i < steps.size() - 1) {
      auto* connector = new QWidget;
      connector->setObjectName(QStringLiteral("featureNavigationConnector"));
      auto* line = row(connector, 0, QMargins(0, 6, 0, 6));
      line->addStretch(1);
      line->addWidget(secondarySymbol(QStringLiteral("chevron.down"), 10));
      line->addStretch(1);
      stack->addWidget(connector);
    }
  }
  return holder;
}

QWidget* relatedGuidesRow(const QList<FeatureNavigationRelatedGuide>& pills) {
  auto* holder = new QWidget;
  holder->setObjectName(QStringLiteral("featureNavigationRelatedGuides"));
  auto* stack = column(holder, 10);
  stack->addWidget(
      text(QStringLiteral("Related guides"), SettingsTextStyle::caption, QFont::DemiBold, SettingsText::Tone::secondary));
  auto* flowHolder = new QWidget;
  auto* flow = new FlowLayout(8, flowHolder);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const FeatureNavigationRelatedGuide& pill : pills)
    flow->addWidget(FeatureGuideRows::diagramPill(pill.guideID, pill.label));
  stack->addWidget(flowHolder);
  return holder;
}

QWidget* diagramEntry(const QString& title, const QString& detail, const QString& anchorId) {
  auto* entry = new QWidget;
  entry->setObjectName(QStringLiteral("featureNavigationEntry.") + anchorId);
  FeatureGuideAnchor::mark(entry, anchorId);
  entry->setAccessibleName(title);
  auto* stack = column(entry, 2);
  stack->addWidget(text(title, SettingsTextStyle::subheadline, QFont::DemiBold));
  stack->addWidget(text(detail, SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  return entry;
}

QWidget* panel(const QString& title, const QString& icon, const QColor& accent, const QList<QWidget*>& content,
               int spacing) {
  auto* body = new QWidget;
  auto* stack = column(body, spacing);
  for (QWidget* widget : content) stack->addWidget(widget);
  auto* info = new CompactInfoPanel(title, icon, accent, body);
  info->setObjectName(QStringLiteral("featureNavigationPanel.") + title);
  return info;
}

QWidget* paragraph(const QString& body, bool secondary) {
  return text(body, SettingsTextStyle::subheadline, QFont::Normal,
              secondary ? SettingsText::Tone::secondary : SettingsText::Tone::primary);
}

}  // namespace FeatureNavigationDiagramParts
