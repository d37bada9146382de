#pragma once

#include <QColor>
#include <QObject>
#include <functional>

class QColorDialog;

// Bridges the one shared colour dialog to whichever colour row opened it last. The dialog stays
// connected to that controller after it is hidden, so a later pick in it still reaches the last
// callback while the controller lives.
class AnnotationColorPanelController : public QObject {
  Q_OBJECT
 public:
  using Callback = std::function<void(const QColor&)>;
  explicit AnnotationColorPanelController(QObject* parent = nullptr);

  // Replaces any earlier callback, shows the shared dialog (no opacity channel) on `color`,
  // raised and activated.
  void present(const QColor& color, Callback onChange);

  // The process-wide dialog, made on first use; never modal.
  static QColorDialog* sharedPanel();

 private:
  void colorChanged(const QColor& color);

  Callback m_onChange;
};
