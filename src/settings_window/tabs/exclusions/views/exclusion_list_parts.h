#pragma once

#include "capture_targets/app_info.h"
#include "ui/theme/views/keyboard_rows.h"

#include <QAbstractButton>
#include <QColor>
#include <QMessageBox>
#include <QWidget>
#include <functional>

class QVBoxLayout;

// The pieces both exclusion editors and both removal lists are built from.
namespace ExclusionListParts {

// The accents every exclusion view uses, passed through the colour-vision mapping.
QColor adjustedGreen();
QColor adjustedRed();
QColor adjustedOrange();
QColor adjustedBlue();

// The "tray" empty state: symbol, title and hint, centred.
QWidget* emptyState(const QString& title, const QString& hint, QWidget* parent);

// A rounded list surface (control background, separator stroke) holding `rows` one under the
// other, each but the last followed by a divider indented 60 points.
QWidget* listSurface(const QList<QWidget*>& rows, QWidget* parent);

// The alert of a destructive choice: plain text, "Cancel" (the default, also Escape and closing)
// and the destructive button, which runs `onConfirm` only when clicked. Opens without blocking.
QMessageBox* openDestructiveAlert(QWidget* parent, const QString& title, const QString& message,
                                  const QString& destructiveLabel, std::function<void()> onConfirm,
                                  std::function<void()> onCancel = {});
// The removal confirmation's question, the name between straight double quotes.
QString removalQuestion(const QString& name);
// The destructive button of an alert opened above.
QAbstractButton* destructiveButton(QMessageBox* alert);

}  // namespace ExclusionListParts

// A white symbol on a filled circle of 32 points: the editors' add and remove buttons.
class ExclusionCircleButton : public QAbstractButton {
  Q_OBJECT
 public:
  ExclusionCircleButton(const QString& symbol, double symbolPointSize, QWidget* parent = nullptr);
  void setFill(const QColor& fill);
  QColor fill() const { return m_fill; }
  QString symbolName() const { return m_symbol; }
  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_symbol;
  double m_pointSize;
  QColor m_fill;
};

// An application's icon at 32 points with rounded corners, or the grey placeholder with the
// "app" symbol when it has none.
class ExclusionAppIcon : public QWidget {
  Q_OBJECT
 public:
  explicit ExclusionAppIcon(const QIcon& icon, QWidget* parent = nullptr);
  bool isPlaceholder() const { return m_icon.isNull(); }
  QSize sizeHint() const override { return {32, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QIcon m_icon;
};
