#pragma once

#include "archiver/interface/archiver_view_state.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class ArchiverComposeView;
class ArchiverStore;
class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QuilloraFileDropZone;
class ToolsLabel;
class ToolsModeSwitcher;
class ToolsSymbolView;

// The archiver pane: the create/extract switcher while nothing is under way, the mixed-drop and
// split-combine questions, and, by the active view state, the drop prompt, the compose steps,
// the progress of the running operation or the success message. Every drop goes to the store,
// which decides what it means.
class ArchiverWorkspaceView : public QWidget {
  Q_OBJECT
 public:
  ArchiverWorkspaceView(ArchiverStore& store, const QColor& accent, QWidget* parent = nullptr);

  bool isDropTargeted() const { return m_dropTargeted; }
  ToolsModeSwitcher* modeSwitcher() const { return m_switcher; }
  QWidget* mainArea() const { return m_main; }
  QuilloraFileDropZone* dropZone() const { return m_dropZone; }
  ArchiverComposeView* composeView() const { return m_compose; }
  QWidget* ambiguousPrompt() const { return m_ambiguous; }
  QWidget* splitPrompt() const { return m_split; }
  QLabel* splitPromptLabel() const { return m_splitText; }
  QWidget* progressBlock() const { return m_progress; }
  QString progressPercentageText() const;
  QPushButton* progressCancelButton() const { return m_cancel; }
  double dropSymbolOpacity() const;
  // Which page the main area shows: "drop", "compose", "progress" or "success".
  QString shownPage() const;

  // "13%": the fraction clamped to 0…1 (not a number: 0) as a whole percentage.
  static QString percentageText(double fraction);

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();
  void refreshPrompts();
  void setDropTargeted(bool targeted);
  void showProgress(const ArchiverProgress& progress);

  ArchiverStore& m_store;
  QColor m_accent;
  bool m_dropTargeted = false;
  ToolsModeSwitcher* m_switcher;
  QWidget* m_ambiguous;
  QWidget* m_split;
  QLabel* m_splitText;
  QWidget* m_main;
  QStackedWidget* m_pages;
  QWidget* m_veil;
  QuilloraFileDropZone* m_dropZone;
  // Drop prompt.
  QWidget* m_dropPrompt;
  ToolsSymbolView* m_dropSymbol;
  ToolsLabel* m_dropTitle;
  ToolsLabel* m_dropSubtitle;
  // Compose.
  QWidget* m_composeHolder;
  QPointer<ArchiverComposeView> m_compose;
  // Progress.
  QWidget* m_progress;
  ToolsSymbolView* m_progressSymbol;
  ToolsLabel* m_progressStatus;
  QProgressBar* m_progressBar;
  ToolsLabel* m_progressPercent;
  ToolsLabel* m_progressItem;
  QPushButton* m_cancel;
  QShortcut* m_cancelKey;
  // Success.
  QWidget* m_success;
  ToolsLabel* m_successMessage;
  ToolsSymbolView* m_successCheck;
};
