#pragma once

#include "guide/magnifier/mini_magnifier_session.h"
#include "settings_window/guides/display_quality_guide_content.h"
#include "web/browser/views/browser_launch_picker_panel.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <memory>

class AppSettings;

// The explanatory guide panels, one controller each, made on first use and kept for the run with
// its panel, pin state and lens session. A panel is a borderless floating panel on every
// workspace, dragged by its background. A fresh showing is unpinned and centred on the screen
// under the pointer; asking again while it shows never moves it or changes its pin (it refreshes
// the content where the member says so) and brings it forward. Pinned keeps it above other
// applications' windows. Escape while the panel is the active window, "Done" and `close` hide it
// and drop its content; the lens keeps its state. Main thread only.
class GuidePanelController : public QObject {
  Q_OBJECT
 public:
  enum class Hosting { resizable, plain };
  struct Member {
    QString objectName;
    QSize panelSize;
    QSize minimumSize;
    bool appliesResizing = true;  // edge resizing between the minimum and 8000 × 6000
    Hosting hosting = Hosting::resizable;
  };

  ~GuidePanelController() override;

  BrowserLaunchPickerPanel* panel() const { return m_panel; }
  BrowserLaunchPickerPanelPinState& pinState() { return m_pinState; }
  MiniMagnifierSession& magnifierSession() { return m_magnifierSession; }
  // The member's content view while the panel shows, else none.
  QWidget* contentView() const { return m_contentView; }
  // Visible with content.
  bool isShowing() const;
  bool hasKeyMonitor() const { return m_keyMonitor != nullptr; }

  // Hides a visible panel: unpinned, normal level, content dropped. A hidden one is left alone.
  virtual void close();
  void togglePin();
  void installKeyMonitor();
  void removeKeyMonitor();
  // Keeps the panel's size and centres it on the available area of the screen under the pointer
  // (else the primary screen). Not clamped: a larger panel overhangs both sides alike.
  static void centerOnPointerScreen(QWidget* panel);

 signals:
  void presented();

 protected:
  explicit GuidePanelController(const Member& member);
  // The member's content view, its actions holding this controller weakly.
  virtual QWidget* makeContentView() = 0;
  // The form most members share: a fresh showing or a refresh in place, then forward.
  void presentCommon();
  void installContent(QWidget* view);
  void bringForward();
  void applyResizingRule();
  // The window manager closed the panel.
  virtual void windowWillClose();
  bool eventFilter(QObject* watched, QEvent* event) override;
  static AppSettings& settings();

  Member m_member;

 private:
  BrowserLaunchPickerPanelPinState m_pinState;
  MiniMagnifierSession m_magnifierSession;
  QPointer<BrowserLaunchPickerPanel> m_panel;
  QPointer<QWidget> m_contentView;
  std::unique_ptr<BrowserPanelEscapeMonitor> m_keyMonitor;
};

class ColorVisionGuidePanelController : public GuidePanelController {
  Q_OBJECT
 public:
  static ColorVisionGuidePanelController& shared();
  void present() { presentCommon(); }

 protected:
  ColorVisionGuidePanelController();
  QWidget* makeContentView() override;
};

// The chooser of the display-and-quality guide: fixed at 480 × 400 (a window-manager resize is
// undone about its centre); not refreshed while it shows. While the guide shows, asking for the
// chooser brings the guide forward instead.
class DisplayQualityGuideChooserPanelController : public GuidePanelController {
  Q_OBJECT
 public:
  static DisplayQualityGuideChooserPanelController& shared();
  // The chooser whose panel is showing, if any.
  static DisplayQualityGuideChooserPanelController* activeChooser();
  void present();
  void close() override;
  void enforceFixedSize();

 protected:
  DisplayQualityGuideChooserPanelController();
  QWidget* makeContentView() override;
  void windowWillClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class DisplayQualityGuidePanelController : public GuidePanelController {
  Q_OBJECT
 public:
  static DisplayQualityGuidePanelController& shared();
  // From `present` until the guide is closed.
  static bool isGuidePresented();
  void present(DisplayQualityGuideMode mode);
  void close() override;
  DisplayQualityGuideMode mode() const { return m_mode; }

 protected:
  DisplayQualityGuidePanelController();
  QWidget* makeContentView() override;
  void windowWillClose() override;

 private:
  DisplayQualityGuideMode m_mode = DisplayQualityGuideMode::single;
};

class EngineComparisonGuidePanelController : public GuidePanelController {
  Q_OBJECT
 public:
  static EngineComparisonGuidePanelController& shared();
  void present() { presentCommon(); }

 protected:
  EngineComparisonGuidePanelController();
  QWidget* makeContentView() override;
};

class InterfaceThemeGuidePanelController : public GuidePanelController {
  Q_OBJECT
 public:
  static InterfaceThemeGuidePanelController& shared();
  void present() { presentCommon(); }

 protected:
  InterfaceThemeGuidePanelController();
  QWidget* makeContentView() override;
};

class RecordingFormatGuidePanelController : public GuidePanelController {
  Q_OBJECT
 public:
  static RecordingFormatGuidePanelController& shared();
  void present() { presentCommon(); }

 protected:
  RecordingFormatGuidePanelController();
  QWidget* makeContentView() override;
};

// Made for one engine value; asked again for another while it shows, the content is replaced.
class StartBehaviorGuidePanelController : public GuidePanelController {
  Q_OBJECT
 public:
  static StartBehaviorGuidePanelController& shared();
  void present(const QString& recordingEngine);

 protected:
  StartBehaviorGuidePanelController();
  QWidget* makeContentView() override;

 private:
  QString m_recordingEngine;
};
