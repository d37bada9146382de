#include "ui/windows/views/quillora_frame_reporting_window.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <utility>

QuilloraFrameReportingWindow::QuilloraFrameReportingWindow(QObject* owner, std::function<void()> willClose,
                                                           std::function<void()> userResized)
    : m_owner(owner), m_willClose(std::move(willClose)), m_userResized(std::move(userResized)) {}

void QuilloraFrameReportingWindow::closeEvent(QCloseEvent* event) {
  if (m_owner && m_willClose) m_willClose();
  QWidget::closeEvent(event);
}

void QuilloraFrameReportingWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_owner && m_userResized && isVisible() && event->spontaneous()) m_userResized();
}
