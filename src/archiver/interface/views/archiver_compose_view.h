#pragma once

#include "archiver/interface/archiver_view_state.h"

#include <QWidget>

class ArchiverCompactIconButton;
class ArchiverStore;
class ToolsLabel;

// The frame around the two compose steps: the title, the step line, back and forward, and the
// step's content. The title, step line and labels follow the given mode and step; whether the
// forward button is enabled and what the buttons do follow the workflow of the store's selected
// mode. Escape abandons the compose from either step.
class ArchiverComposeView : public QWidget {
  Q_OBJECT
 public:
  ArchiverComposeView(ArchiverStore& store, ArchiverComposeMode mode, ArchiverComposeStep step,
                      QWidget* parent = nullptr);
  ArchiverComposeMode mode() const { return m_mode; }
  ArchiverComposeStep step() const { return m_step; }

  static QString titleText(ArchiverComposeMode mode);
  static QString stepText(ArchiverComposeMode mode, ArchiverComposeStep step);
  static QString backLabel(ArchiverComposeStep step);
  static QString forwardLabel(ArchiverComposeMode mode, ArchiverComposeStep step);

  ArchiverCompactIconButton* backButton() const { return m_back; }
  ArchiverCompactIconButton* forwardButton() const { return m_forward; }
  QWidget* content() const { return m_content; }
  // The forward button's drawing opacity: 0.4 while it cannot advance.
  double forwardOpacity() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void refreshForward();
  bool canAdvance() const;
  ArchiverStore& m_store;
  ArchiverComposeMode m_mode;
  ArchiverComposeStep m_step;
  ArchiverCompactIconButton* m_back;
  ArchiverCompactIconButton* m_forward;
  QWidget* m_content;
};
