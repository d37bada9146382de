#pragma once

#include "history_windows/capture_history_sheet_subject.h"
#include "history/web_capture_history_store.h"

#include <QWidget>

class GuideWindowSession;
class QPushButton;
class QuilloraShareToolbarButton;
class WebCaptureHistoryPreviewContent;

// The guide window `webCapturePreview`: a saved web capture's preview (280 high, 480 expanded or
// while editing; zoom, full screen, markup editing through the session's flag), its "File"
// panel, "Show in File Manager" and the share button.
class WebCaptureHistoryPreviewSheet : public QWidget {
  Q_OBJECT
 public:
  WebCaptureHistoryPreviewSheet(const WebCaptureHistoryStore::Entry& entry, WebCaptureHistoryStore& historyStore,
                                GuideWindowSession* session, QWidget* parent = nullptr);

  bool isPreviewExpanded() const { return m_isPreviewExpanded; }
  void togglePreview();
  void showInFinder();

  WebCaptureHistoryPreviewContent* content() const { return m_content; }
  QPushButton* expandButton() const { return m_expand; }
  QPushButton* revealButton() const { return m_reveal; }
  QuilloraShareToolbarButton* shareButton() const { return m_share; }

 private:
  void refresh();

  CaptureHistorySheetSubject m_subject;
  bool m_isPreviewExpanded = false;
  WebCaptureHistoryPreviewContent* m_content;
  QPushButton* m_expand;
  QPushButton* m_reveal;
  QuilloraShareToolbarButton* m_share;
};
