#pragma once

#include "guide_windows/model/guide_window_id.h"
#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_chrome.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class NotificationCenter;
class QuilloraToolkitWindowPinSession;
class RecordingManager;
class UserDefaults;

// The one window of a guide identifier, and the only way the application opens, finds, pins and
// closes guide windows. show() opens the window or hands the open one the new payload, focus and
// context and brings it forward; closing the window saves its frame and ends its controller and
// session, so the next show starts afresh. Every present, pin change and close is announced as
// "QuilloraOwnWindowsVisibilityChanged". Main thread only.
class GuideWindowController : public QObject {
  Q_OBJECT
 public:
  // Builds a window's content for its session; the window owns it. Called only when the window
  // has the payload its identifier needs (else the window shows its missing-payload text).
  using ContentFactory = std::function<QWidget*(GuideWindowID id, GuideWindowSession& session)>;
  // Hands the window's session to the opener, which sets its contexts.
  using ConfigureStep = std::function<void(GuideWindowSession& session)>;
  // Hides a guide that is shown as a panel rather than a window (the two screenshot guides).
  using PanelDismisser = std::function<void(GuideWindowID id)>;

  // What the controllers use; the shared ones unless a test replaces them.
  struct Environment {
    UserDefaults* defaults = nullptr;
    NotificationCenter* center = nullptr;
    AppSettings* settings = nullptr;
    RecordingManager* recordingManager = nullptr;
    std::function<bool()> magnifierHostAvailable;  // the toolkit offers the magnifier
  };
  static void setEnvironment(const Environment& environment);
  static void resetEnvironment();
  // The settings the guide windows and their contents read.
  static AppSettings& environmentSettings();
  // The recording manager they report to: the environment's, else the shared one.
  static RecordingManager& environmentRecordingManager();

  static void registerContentFactory(GuideWindowID id, ContentFactory factory);
  static bool hasContentFactory(GuideWindowID id);
  static QWidget* buildRegisteredContent(GuideWindowID id, GuideWindowSession& session);
  static void setPanelDismisser(PanelDismisser dismisser);

  // Opens the window of `id`, or brings the open one forward with the new payload (none: it keeps
  // its payload), focus (counted again even when equal) and configure step. The controller, or
  // null when the window may not be shown (magnifier controls while the toolkit lacks the
  // magnifier).
  static GuideWindowController* show(GuideWindowID id, std::optional<GuideWindowPayload> payload = std::nullopt,
                                     std::optional<FeatureGuideFocus> focus = std::nullopt,
                                     const ConfigureStep& configure = {});
  // The same with the focus given as an anchor and the title of what asked (none: no focus, the
  // window keeps its scroll position): the window scrolls the widget whose "featureGuideAnchor"
  // is `anchorId` into view and outlines it.
  static GuideWindowController* show(GuideWindowID id, std::optional<GuideWindowPayload> payload,
                                     const QString& anchorId, std::optional<QString> sourceTitle = std::nullopt);
  // The controllers of the open windows, by identifier.
  static const QHash<GuideWindowID, GuideWindowController*>& openControllers();
  // The open window of `id`, or none.
  static QWidget* windowFor(GuideWindowID id);
  // The open windows that are on screen (not minimised), by title.
  static QList<GuideWindowID> visibleGuideIDs();
  // Closes the window of `id` when it is on screen; the screenshot guides' panels are hidden.
  static void dismiss(GuideWindowID id);

  GuideWindowID id() const { return m_id; }
  QWidget* window() const { return m_window; }
  GuideWindowSession& session() { return m_session; }
  GuideWindowChrome* chrome() const { return m_chrome; }
  // Pins (above other applications, brought to the front) or unpins the window.
  void setPinned(bool pinned);
  // Closes the window; the controller goes with it.
  void close();

 private:
  friend class GuideWindow;
  explicit GuideWindowController(GuideWindowID id, std::optional<GuideWindowPayload> payload);
  ~GuideWindowController() override;
  bool present();
  void applyPinnedWindowBehavior();
  bool restoreFrame();
  void saveFrame();
  void windowWillClose();
  void postVisibilityChanged();

  GuideWindowID m_id;
  GuideWindowSession m_session;
  QPointer<QWidget> m_window;
  QPointer<GuideWindowChrome> m_chrome;
  QuilloraToolkitWindowPinSession* m_pinSession = nullptr;
  bool m_closing = false;
};
