#pragma once

#include "settings_window/guides/display_quality_guide_content.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AdvancedQualityCard;
class AppSettings;
class InformationalGuideGrid;
class RecordingMethodCard;
class SettingsText;

// The display-and-quality guide for one display mode: the recording methods offered in that mode
// as cards, then the four quality presets. No controls; the method cards are built afresh from
// the settings whenever the engine, the AppCore audio mode or web recording's network access
// changes.
class DisplayQualityPopupView : public QWidget {
  Q_OBJECT
 public:
  DisplayQualityPopupView(DisplayQualityGuideMode mode, AppSettings& settings, QWidget* parent = nullptr);

  DisplayQualityGuideMode mode() const { return m_mode; }
  QSet<QString> availableTargetValues() const;
  int methodCardCount() const;
  bool isWebRecordingCardAvailable() const;

  InformationalGuideGrid* methodsGrid() const { return m_methodsGrid; }
  InformationalGuideGrid* qualityGrid() const { return m_qualityGrid; }
  QList<RecordingMethodCard*> methodCards() const;
  QList<AdvancedQualityCard*> qualityCards() const;

 private:
  void rebuildMethods();

  DisplayQualityGuideMode m_mode;
  QPointer<AppSettings> m_settings;
  QWidget* m_methodsHost = nullptr;
  InformationalGuideGrid* m_methodsGrid = nullptr;
  InformationalGuideGrid* m_qualityGrid = nullptr;
  class QVBoxLayout* m_methodsColumn = nullptr;
};
