#pragma once

#include "guide/model/guide_window_id.h"
#include "guide/windows/guide_window_session.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

// The one window of a guide identifier: shown by show(), brought forward when already open, and
// listed in openControllers() while it exists. What it holds comes from the content factory
// registered for its identifier; without one it shows the identifier's title.
class GuideWindowController : public QObject {
  Q_OBJECT
 public:
  // Builds a window's content for its session (which holds the payload); the window owns it.
  using ContentFactory = std::function<QWidget*(GuideWindowID id, GuideWindowSession& session)>;
  static void registerContentFactory(GuideWindowID id, ContentFactory factory);

  // Opens the window of `id` or brings the open one forward, and hands it the payload.
  static GuideWindowController* show(GuideWindowID id, std::optional<GuideWindowPayload> payload = std::nullopt,
                                     std::optional<FeatureGuideFocus> focus = std::nullopt);
  // The controllers of the open windows, by identifier.
  static const QHash<GuideWindowID, GuideWindowController*>& openControllers();

  GuideWindowID id() const { return m_id; }
  QWidget* window() const { return m_window; }
  GuideWindowSession& session() { return m_session; }
  // Closes the window; the controller goes with it.
  void close();

 private:
  explicit GuideWindowController(GuideWindowID id);
  ~GuideWindowController() override;
  void rebuildContent();
  void present();

  GuideWindowID m_id;
  GuideWindowSession m_session;
  QPointer<QWidget> m_window;
  QPointer<QWidget> m_content;
};
