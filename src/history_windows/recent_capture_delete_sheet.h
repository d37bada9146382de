#pragma once

#include "guide_windows/model/guide_window_id.h"
#include "history/log_manager.h"
#include "history_windows/capture_history_sheet_subject.h"
#include "history_windows/recent_capture_preview_content.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class GlassyButton;
class QLabel;
class QPushButton;

// The confirmation of moving one record's file to the Trash: the question, what the action does,
// the file's details, a preview (expandable), and its answers Cancel (the default: Return, Escape
// and closing the window) and "Move to Trash". Success closes the sheet's guide window
// (`captureDelete` for a record); a failure shows its text above the buttons.
class RecentCaptureDeleteSheet : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureDeleteSheet(const LogManager::LogEvent& event, LogManager& logManager, QWidget* parent = nullptr);
  // What differs between the histories' delete sheets.
  struct Wording {
    GuideWindowID windowID = GuideWindowID::captureDelete;
    QString about;
    bool showsKind = true;  // the kind above the file name
    RecentCapturePreviewContent::Options preview;
  };
  RecentCaptureDeleteSheet(CaptureHistorySheetSubject subject, Wording wording, QWidget* parent = nullptr);

  bool canMoveToTrash() const;
  void moveToTrash();
  bool isPreviewExpanded() const { return m_isPreviewExpanded; }
  void setPreviewExpanded(bool expanded);

  GlassyButton* trashButton() const { return m_button; }
  GlassyButton* cancelButton() const { return m_cancel; }
  QLabel* questionLabel() const { return m_question; }
  QPushButton* expandButton() const { return m_expand; }
  QLabel* errorLabel() const { return m_error; }
  RecentCapturePreviewContent* preview() const { return m_preview; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  CaptureHistorySheetSubject m_subject;
  GuideWindowID m_windowID;
  bool m_isPreviewExpanded = false;
  bool m_isWorking = false;
  bool m_hasShown = false;
  std::optional<QString> m_errorMessage;
  RecentCapturePreviewContent* m_preview;
  QPushButton* m_expand;
  QLabel* m_error;
  GlassyButton* m_button;
  GlassyButton* m_cancel;
  QLabel* m_question;
};
