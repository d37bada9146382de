#include "settings_window/guides/views/display_quality_popup_view.h"

#include "guide_windows/layout/views/informational_guide_grid.h"
#include "settings/store/app_settings.h"
#include "ui/controls/views/informational_cards.h"
#include "ui/controls/views/settings_text.h"
#include "settings_window/guides/views/informational_guide_parts.h"

#include <QVBoxLayout>

using namespace InformationalGuideParts;

DisplayQualityPopupView::DisplayQualityPopupView(DisplayQualityGuideMode mode, AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_settings(&settings) {
  setObjectName(QStringLiteral("DisplayQualityPopupView"));
  QVBoxLayout* column = centredColumn(this, 24, 20, 24, Qt::AlignTop);

  auto* methods = new QWidget(this);
  m_methodsColumn = new QVBoxLayout(methods);
  m_methodsColumn->setContentsMargins(0, 0, 0, 0);
  m_methodsColumn->setSpacing(20);
  auto* header = new QWidget(methods);
  auto* headerColumn = new QVBoxLayout(header);
  headerColumn->setContentsMargins(0, 0, 0, 0);
  headerColumn->setSpacing(4);
  headerColumn->addWidget(heading(QStringLiteral("Recording Methods"), header));
  headerColumn->addWidget(note(DisplayQualityGuideContent::methodsSubtitle(mode), header));
  m_methodsColumn->addWidget(header);
  column->addWidget(methods);

  auto* quality = new QWidget(this);
  auto* qualityColumn = new QVBoxLayout(quality);
  qualityColumn->setContentsMargins(0, 0, 0, 0);
  qualityColumn->setSpacing(20);
  qualityColumn->addWidget(heading(QStringLiteral("Quality Settings"), quality));
  qualityColumn->addWidget(note(DisplayQualityGuideContent::qualityNote(), quality));
  const QList<AdvancedQualityCardContent> presets = DisplayQualityGuideContent::qualityCards();
  QWidget* qualityHost = gridHost(int(presets.size()), quality, &m_qualityGrid);
  for (const AdvancedQualityCardContent& preset : presets) m_qualityGrid->addWidget(new AdvancedQualityCard(preset, qualityHost));
  qualityColumn->addWidget(qualityHost);
  column->addWidget(quality);
  column->addStretch(1);

  rebuildMethods();
  connect(&settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    if (id == SettingId::recordingEngine || id == SettingId::webRecordingNetworkEnabled ||
        id == SettingId::appCoreAudioCaptureMode)
      rebuildMethods();
  });
}

QSet<QString> DisplayQualityPopupView::availableTargetValues() const {
  return DisplayQualityGuideContent::availableTargetValues(m_mode, DisplayQualityGuideContent::inputsFrom(*m_settings));
}

int DisplayQualityPopupView::methodCardCount() const {
  return DisplayQualityGuideContent::methodCardCount(m_mode, DisplayQualityGuideContent::inputsFrom(*m_settings));
}

bool DisplayQualityPopupView::isWebRecordingCardAvailable() const {
  return DisplayQualityGuideContent::isWebRecordingCardAvailable(DisplayQualityGuideContent::inputsFrom(*m_settings));
}

void DisplayQualityPopupView::rebuildMethods() {
  if (!m_settings) return;
  const DisplayQualityGuideContent::Inputs inputs = DisplayQualityGuideContent::inputsFrom(*m_settings);
  if (m_methodsHost) {
    m_methodsColumn->removeWidget(m_methodsHost);
    delete m_methodsHost;
  }
  m_methodsHost = gridHost(DisplayQualityGuideContent::methodCardCount(m_mode, inputs), this, &m_methodsGrid);
  for (const RecordingMethodCardContent& card : DisplayQualityGuideContent::methodCards(m_mode, inputs))
    m_methodsGrid->addWidget(new RecordingMethodCard(card, m_methodsHost));
  m_methodsColumn->addWidget(m_methodsHost);
}

QList<RecordingMethodCard*> DisplayQualityPopupView::methodCards() const {
  QList<RecordingMethodCard*> cards;
  for (int i = 0; m_methodsGrid && i < m_methodsGrid->count(); ++i)
    if (auto* card = qobject_cast<RecordingMethodCard*>(m_methodsGrid->itemAt(i)->widget())) cards.append(card);
  return cards;
}

QList<AdvancedQualityCard*> DisplayQualityPopupView::qualityCards() const {
  QList<AdvancedQualityCard*> cards;
  for (int i = 0; m_qualityGrid && i < m_qualityGrid->count(); ++i)
    if (auto* card = qobject_cast<AdvancedQualityCard*>(m_qualityGrid->itemAt(i)->widget())) cards.append(card);
  return cards;
}
