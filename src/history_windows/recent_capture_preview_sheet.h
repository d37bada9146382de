#pragma once

#include "history/log_manager.h"

#include <QPointer>
#include <QWidget>

class GuideWindowSession;
class QPushButton;
class QShortcut;
class QuilloraShareToolbarButton;
class CompactInfoPanel;
class RecentCapturePreviewContent;

// The preview window's content: the record's preview above its "File" panel, with "Show in File
// Manager" and "Share…"; the panel and actions follow the record as it changes (a save, a
// rename). Screenshot editing follows the guide window session's flag both ways; while it is on,
// the editor takes the whole sheet. The preview grows with the window.
class RecentCapturePreviewSheet : public QWidget {
  Q_OBJECT
 public:
  RecentCapturePreviewSheet(const LogManager::LogEvent& event, LogManager& logManager, GuideWindowSession* session,
                            QWidget* parent = nullptr);

  RecentCapturePreviewContent* content() const { return m_content; }
  QPushButton* revealButton() const { return m_reveal; }
  QuilloraShareToolbarButton* shareButton() const { return m_share; }

 private:
  static constexpr int kMinimumPreviewHeight = 240;
  static constexpr int kMinimumEditorHeight = 360;
  void followEditing(bool editing);
  void followRecord();

  LogManager::LogEvent m_event;
  QPointer<LogManager> m_logManager;
  RecentCapturePreviewContent* m_content;
  CompactInfoPanel* m_filePanel;
  QWidget* m_actions;
  QPushButton* m_reveal;
  QuilloraShareToolbarButton* m_share;
  QShortcut* m_escape;
};
