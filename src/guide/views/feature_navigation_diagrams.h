#pragma once

#include "guide/views/feature_navigation_diagram_frame.h"
#include "ui/windows/toolkit_host_capability.h"

#include <QColor>
#include <functional>

// The five navigation diagrams, each the content of its guide window. Accents come in already
// adjusted for colour vision (the guide window's content factory adjusts them).

// "Finding App Behavior Settings".
class FeatureNavigationAppBehaviorDiagram : public FeatureNavigationDiagramHost {
  Q_OBJECT
 public:
  using CapabilityQuery = std::function<bool(ToolkitHostCapability)>;
  FeatureNavigationAppBehaviorDiagram(AppSettings& settings, HotkeyManager* hotkeys, const QColor& accent,
                                      CapabilityQuery supported = {}, QWidget* parent = nullptr);

 protected:
  QWidget* buildBody() override;

 private:
  QColor m_accent;
  CapabilityQuery m_supported;
};

// "Appearance Settings Guide".
class FeatureNavigationAppearanceDiagram : public FeatureNavigationDiagramHost {
  Q_OBJECT
 public:
  FeatureNavigationAppearanceDiagram(AppSettings& settings, HotkeyManager* hotkeys, const QColor& accent,
                                     QWidget* parent = nullptr);

 protected:
  QWidget* buildBody() override;

 private:
  QColor m_accent;
};

// "Enabling Built-in Tools".
class FeatureNavigationBuriedToolsDiagram : public FeatureNavigationDiagramHost {
  Q_OBJECT
 public:
  using CapabilityQuery = std::function<bool(ToolkitHostCapability)>;
  FeatureNavigationBuriedToolsDiagram(AppSettings& settings, HotkeyManager* hotkeys, const QColor& accent,
                                      CapabilityQuery supported = {}, QWidget* parent = nullptr);

 protected:
  QWidget* buildBody() override;

 private:
  QColor m_accent;
  CapabilityQuery m_supported;
};

// "Recording Settings Map": a numbered path down the Recording tab and the related guides.
class FeatureNavigationRecordingDepthGuide : public FeatureNavigationDiagramHost {
  Q_OBJECT
 public:
  struct Accents {
    QColor step, engine, target, display;
  };
  FeatureNavigationRecordingDepthGuide(AppSettings& settings, const Accents& accents, QWidget* parent = nullptr);
  // What a button opens.
  static void openRelated(NavigationDiagramTexts::RecordingMapButton button, const AppSettings& settings);

 protected:
  QWidget* buildBody() override;

 private:
  Accents m_accents;
};

// "Settings Sections Guide".
class FeatureNavigationSettingsSectionsDiagram : public FeatureNavigationDiagramHost {
  Q_OBJECT
 public:
  FeatureNavigationSettingsSectionsDiagram(AppSettings& settings, HotkeyManager* hotkeys, const QColor& accent,
                                           const QColor& hubAccent, QWidget* parent = nullptr);

 protected:
  QWidget* buildBody() override;

 private:
  QColor m_accent;
  QColor m_hubAccent;
};
