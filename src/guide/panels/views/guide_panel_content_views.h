#pragma once

#include "guide/panels/views/guide_panel_view.h"
#include "settings_window/guides/display_quality_guide_content.h"

#include <QList>
#include <QPointer>
#include <functional>

class GuideExplanationCard;
class LaunchPickerOptionCard;
class QLabel;
class QPushButton;

// The explanatory guide panels' views: each is the shared panel frame around its own middle.
// The controller owns the pin state and the lens session and hands in what the buttons run.
struct GuidePanelActions {
  std::function<void()> onTogglePin;
  std::function<void()> onCancel;
};

// "Color Vision": the modes, the themes that offer them, and what they change.
class ColorVisionGuideView : public GuidePanelView {
  Q_OBJECT
 public:
  ColorVisionGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                       MiniMagnifierSession& magnifierSession, GuidePanelActions actions, QWidget* parent = nullptr);
};

// "Display and Quality Guide": which display mode the guide is for; no scrolling.
class DisplayQualityGuideChooserView : public GuidePanelView {
  Q_OBJECT
 public:
  DisplayQualityGuideChooserView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                                 MiniMagnifierSession& magnifierSession,
                                 std::function<void(DisplayQualityGuideMode)> onSelect, GuidePanelActions actions,
                                 QWidget* parent = nullptr);
  QList<LaunchPickerOptionCard*> optionCards() const { return m_cards; }

 private:
  QList<LaunchPickerOptionCard*> m_cards;
};

// "Display & quality" for one display mode: the recording methods either screen engine offers
// and the quality presets, following the settings while it is open; "Back" returns to the chooser.
class DisplayQualityGuideView : public GuidePanelView {
  Q_OBJECT
 public:
  DisplayQualityGuideView(AppSettings& settings, DisplayQualityGuideMode mode,
                          BrowserLaunchPickerPanelPinState& pinState, MiniMagnifierSession& magnifierSession,
                          std::function<void()> onBack, GuidePanelActions actions, QWidget* parent = nullptr);
  DisplayQualityGuideMode mode() const { return m_mode; }
  QList<GuideExplanationCard*> methodCards() const;
  QList<GuideExplanationCard*> qualityCards() const;
  QPushButton* backButton() const { return m_back; }

 private:
  void rebuild();

  AppSettings& m_settings;
  DisplayQualityGuideMode m_mode;
  QPointer<QWidget> m_methods;
  QPointer<QWidget> m_quality;
  class QVBoxLayout* m_methodsColumn = nullptr;
  class QVBoxLayout* m_qualityColumn = nullptr;
  QPushButton* m_back = nullptr;
};

// "Engine comparison": MobilityCore, AppCore and CameraCore, each with three cards.
class EngineComparisonGuideView : public GuidePanelView {
  Q_OBJECT
 public:
  EngineComparisonGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                            MiniMagnifierSession& magnifierSession, GuidePanelActions actions,
                            QWidget* parent = nullptr);
};

// "Interface Theme": what holds in every theme, then one card per theme.
class InterfaceThemeGuideView : public GuidePanelView {
  Q_OBJECT
 public:
  InterfaceThemeGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                          MiniMagnifierSession& magnifierSession, GuidePanelActions actions, QWidget* parent = nullptr);
};

// "Recording Format": the containers and the codecs.
class RecordingFormatGuideView : public GuidePanelView {
  Q_OBJECT
 public:
  RecordingFormatGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                           MiniMagnifierSession& magnifierSession, GuidePanelActions actions, QWidget* parent = nullptr);
};

// "Start behavior" for one engine value: its switches, or none; no scrolling.
class StartBehaviorGuideView : public GuidePanelView {
  Q_OBJECT
 public:
  StartBehaviorGuideView(AppSettings& settings, const QString& recordingEngine,
                         BrowserLaunchPickerPanelPinState& pinState, MiniMagnifierSession& magnifierSession,
                         GuidePanelActions actions, QWidget* parent = nullptr);
  QString recordingEngine() const { return m_recordingEngine; }

 private:
  QString m_recordingEngine;
};

// "Screenshot Formats": the format information without its own heading, leading on to the
// screenshot-availability panel.
class ScreenshotFormatGuideView : public GuidePanelView {
  Q_OBJECT
 public:
  ScreenshotFormatGuideView(AppSettings& settings, BrowserLaunchPickerPanelPinState& pinState,
                            MiniMagnifierSession& magnifierSession, std::function<void()> onOpenAvailability,
                            GuidePanelActions actions, QWidget* parent = nullptr);
};

// The cards of a view, in order.
QList<GuideExplanationCard*> guidePanelCards(const QWidget* view);
