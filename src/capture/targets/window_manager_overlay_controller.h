#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A window the user may pick: its X window id and what the list shows.
struct PickableWindow {
  quint32 windowID = 0;
  QString title;
  QString ownerName;
};

// How the pick is shown. The controller owns the session and its completion; a presenter only
// shows the choices and reports once, with the chosen ids or nothing when the user cancels.
class WindowPickerPresenter {
 public:
  using Done = std::function<void(std::optional<QList<quint32>>)>;
  virtual ~WindowPickerPresenter() = default;
  virtual void present(const QList<PickableWindow>& windows, bool multiple, int maxCount, Done done) = 0;
  // Closes what is shown without reporting.
  virtual void close() = 0;
  // The X window of what is shown, while it is shown: it is never offered as a window to pick.
  virtual std::optional<quint32> windowID() const { return std::nullopt; }
};

// The shared window picker for screenshots. Main thread only.
class WindowManagerOverlayController : public QObject {
  Q_OBJECT
 public:
  enum class Session { none, singleScreenshot, multiScreenshot };
  using ScreenshotCompletion = std::function<void(std::optional<QList<quint32>>)>;
  // Delivers the windows to offer, at once or later on the main thread (the catalogue loads off
  // the interface thread).
  using WindowSource = std::function<void(std::function<void(QList<PickableWindow>)> deliver)>;

  static WindowManagerOverlayController& shared();
  WindowManagerOverlayController(std::unique_ptr<WindowPickerPresenter> presenter, WindowSource windows,
                                 QObject* parent = nullptr);
  ~WindowManagerOverlayController() override;

  // The windows come from the source the application installs (the window catalogue); without
  // one the picker shows an empty list. A delivery for a pick that was dismissed or replaced
  // meanwhile is dropped.
  void setWindowSource(WindowSource windows) { m_windows = std::move(windows); }

  bool isSelectionActive() const { return m_session != Session::none; }
  std::optional<quint32> panelWindowID() const { return m_presenter ? m_presenter->windowID() : std::nullopt; }
  Session session() const { return m_session; }
  bool includeShadow() const { return m_includeShadow; }
  int maxCount() const { return m_maxCount; }

  // Shows the picker for one window (multiple false) or up to maxCount windows. A pick already
  // open is dismissed first, its completion called with nothing.
  void presentWindowScreenshotPicker(bool includeShadow, int maxCount, bool multiple, ScreenshotCompletion completion);
  // Closes the picker; the pending completion is called with nothing.
  void dismissPicker();

 private:
  void show(const QList<PickableWindow>& windows, bool multiple, quint64 generation);
  void finish(std::optional<QList<quint32>> picked);

  std::unique_ptr<WindowPickerPresenter> m_presenter;
  WindowSource m_windows;
  ScreenshotCompletion m_screenshotCompletion;
  Session m_session = Session::none;
  bool m_includeShadow = false;
  int m_maxCount = 0;
  bool m_tearingDown = false;
  quint64 m_generation = 0;
};
