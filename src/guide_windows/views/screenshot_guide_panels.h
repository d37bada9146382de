#pragma once

#include "guide_windows/model/guide_window_id.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// The two screenshot guides are shown as panels rather than guide windows: one panel each, made on
// first use, under its own title (and subtitle) over its scrolled content. Presenting a shown panel
// brings it forward. Contents come from factories registered at start-up (guide/contents); a panel
// without one shows its title alone. Escape or closing hides the panel. Main thread only.
class ScreenshotGuidePanelController : public QObject {
  Q_OBJECT
 public:
  using ContentFactory = std::function<QWidget*()>;

  // Shows the panel, or brings the shown one forward.
  void present();
  // Hides the panel when it is shown.
  void close();
  QWidget* panel() const { return m_panel; }
  QWidget* content() const { return m_content; }
  bool isVisible() const { return m_panel && m_panel->isVisible(); }
  GuideWindowID id() const { return m_id; }
  void setContentFactory(ContentFactory factory) { m_factory = std::move(factory); }
  // A view that brings its own header, footer and Escape handling fills the panel instead of
  // the title over scrolled content (guide/panels installs these at start-up).
  using ViewFactory = std::function<QWidget*(ScreenshotGuidePanelController& controller)>;
  void setViewFactory(ViewFactory factory) { m_viewFactory = std::move(factory); }

  // Hands the two identifiers' dismissal by the guide window controller to the panels.
  static void installDismisser();

 signals:
  void presented();

 protected:
  ScreenshotGuidePanelController(GuideWindowID id, QString title, QString subtitle);

 private:
  void build();

  GuideWindowID m_id;
  QString m_title;
  QString m_subtitle;
  ContentFactory m_factory;
  ViewFactory m_viewFactory;
  QPointer<QWidget> m_panel;
  QPointer<QWidget> m_content;
};

// "Screenshot Formats": what each file type means.
class ScreenshotFormatGuidePanelController : public ScreenshotGuidePanelController {
  Q_OBJECT
 public:
  static ScreenshotFormatGuidePanelController& shared();

 private:
  ScreenshotFormatGuidePanelController();
};

// "Screenshot Availability": every screenshot capture type and the display modes that offer it.
class ScreenshotAvailabilityGuidePanelController : public ScreenshotGuidePanelController {
  Q_OBJECT
 public:
  static ScreenshotAvailabilityGuidePanelController& shared();

 private:
  ScreenshotAvailabilityGuidePanelController();
};
