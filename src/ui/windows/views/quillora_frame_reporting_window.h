#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// A tool window that tells its owner when it closes and when the user resizes it (a resize that
// comes from the window system), so the owner can remember its frame as it changes. Nothing is
// told once the owner is gone.
class QuilloraFrameReportingWindow : public QWidget {
 public:
  QuilloraFrameReportingWindow(QObject* owner, std::function<void()> willClose, std::function<void()> userResized);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QObject> m_owner;
  std::function<void()> m_willClose;
  std::function<void()> m_userResized;
};
