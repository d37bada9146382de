#pragma once

#include "guide_windows/layout/views/feature_guide_scroll_coordinator.h"
#include "guide_windows/model/guide_window_id.h"
#include "guide_windows/guide_window_session.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class AppSettings;
class QuilloraImmersiveWindowChrome;
class ScreenshotPreviewEditControl;

// The root view of a guide window: the tool windows' title bar (the window's title, the
// screenshot edit control for preview windows, the pin button) over the window's content, framed
// and scrolled as its identifier asks, on the theme's window background. It follows its session:
// the title, the edit control and the pin button change with it, and the content is built again
// when the payload or a context changes.
class GuideWindowChrome : public QWidget {
  Q_OBJECT
 public:
  GuideWindowChrome(GuideWindowSession& session, AppSettings& appSettings, QWidget* parent = nullptr);

  GuideWindowSession* session() const { return m_session; }
  QString chromeTitle() const;
  bool showsScreenshotEditControl() const;

  QuilloraImmersiveWindowChrome* immersiveChrome() const { return m_chrome; }
  ScreenshotPreviewEditControl* editControl() const { return m_editControl; }
  // The framed content (a scroll area for most identifiers) and the identifier's own content.
  QWidget* contentArea() const { return m_contentArea; }
  QWidget* content() const { return m_content; }
  FeatureGuideScrollCoordinator* scrollCoordinator() const { return m_coordinator; }

  // Builds the content again from the session.
  void rebuildContent();

 private:
  void refresh();
  QWidget* buildContent();

  QPointer<GuideWindowSession> m_session;
  AppSettings& m_appSettings;
  QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  ScreenshotPreviewEditControl* m_editControl = nullptr;
  QWidget* m_contentHolder = nullptr;
  QPointer<QWidget> m_contentArea;
  QPointer<QWidget> m_content;
  QPointer<FeatureGuideScrollCoordinator> m_coordinator;
};

// The short text a window shows in place of a content whose payload or context is missing:
// verbatim, subheadline, secondary, with the standard padding, and nothing else.
QWidget* guideWindowFallbackText(const QString& text);

// What the views inside a guide window read from the nearest guide window root above them, as
// the themed views read the theme: whether they are hosted in a separate guide window, and the
// feature-guide focus with its generation. Elsewhere: false, none and 0.
namespace GuideWindowEnvironment {
GuideWindowChrome* root(const QWidget* widget);
bool hostIsSeparateWindow(const QWidget* widget);
std::optional<FeatureGuideFocus> featureGuideFocus(const QWidget* widget);
quint64 featureGuideFocusGeneration(const QWidget* widget);
}  // namespace GuideWindowEnvironment
