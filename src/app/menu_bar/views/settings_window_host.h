#pragma once

#include <QWidget>
#include <functional>

class AppSettings;
class QuilloraImmersiveWindowChrome;

// The settings window: a top-level window with our own title bar (close, minimise, zoom; the
// empty part moves the window) over the root view, and a grip in the corner that lets the window
// manager resize it. It tells its owner when the user moves or resizes it and when it closes;
// frames set by code (`setFrameByCode`) are not reported as the user's. Deleted when closed.
class SettingsWindowHost : public QWidget {
  Q_OBJECT
 public:
  struct Callbacks {
    std::function<void(bool live)> didResize;
    std::function<void()> didEndLiveResize;
    std::function<void()> didMove;
    std::function<void()> willClose;
  };

  SettingsWindowHost(QWidget* rootView, AppSettings& settings, Callbacks callbacks);

  QWidget* rootView() const { return m_rootView; }
  QuilloraImmersiveWindowChrome* chrome() const { return m_chrome; }
  void setFrameByCode(const QRect& frame);
  bool isLiveResizing() const { return m_liveResizing; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The drawn title bar follows the window's title.
  void changeEvent(QEvent* event) override;

 private:
  QWidget* m_rootView = nullptr;
  QuilloraImmersiveWindowChrome* m_chrome = nullptr;
  Callbacks m_callbacks;
  int m_byCode = 0;
  bool m_liveResizing = false;
  class QTimer* m_liveResizeEnd = nullptr;
};
