#include "markup/views/annotation_color_panel_controller.h"

#include <QColorDialog>
#include <QPointer>

AnnotationColorPanelController::AnnotationColorPanelController(QObject* parent) : QObject(parent) {}

QColorDialog* AnnotationColorPanelController::sharedPanel() {
  static QPointer<QColorDialog> panel;
  if (!panel) {
    panel = new QColorDialog();
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setObjectName(QStringLiteral("annotationColorPanel"));
    panel->setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::NoButtons);
    panel->setModal(false);
  }
  return panel;
}

void AnnotationColorPanelController::present(const QColor& color, Callback onChange) {
  m_onChange = std::move(onChange);
  QColorDialog* panel = sharedPanel();
  // Only the row that opened the dialog last hears its changes.
  QObject::disconnect(panel, &QColorDialog::currentColorChanged, nullptr, nullptr);
  panel->setOption(QColorDialog::ShowAlphaChannel, false);
  panel->setCurrentColor(color);
  connect(panel, &QColorDialog::currentColorChanged, this, &AnnotationColorPanelController::colorChanged);
  panel->show();
  panel->raise();
  panel->activateWindow();
}

void AnnotationColorPanelController::colorChanged(const QColor& color) {
  if (m_onChange) m_onChange(color);
}
