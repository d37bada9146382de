#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

class UserDefaults;

// The floating window both pickers show in: frameless, above normal windows, translucent, kept
// (not deleted) when closed, dragged by its background. Says when it moves and when it closes.
class PickerPanelWindow : public QWidget {
  Q_OBJECT
 public:
  PickerPanelWindow(const QString& objectName, const QString& title, QWidget* parent);

 signals:
  void moved();
  // Moved or resized while visible.
  void frameChanged();
  void closing();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

// Where a picker's panel opens: the frame saved under a key when it is still usable, else
// centred on the screen under the pointer; then shown on every workspace.
namespace PickerPanelFrame {

using UsableFrame = std::optional<QRectF> (*)(const QString& saved, const QList<QRectF>& availableAreas);

void save(UserDefaults& defaults, const QString& key, const QRectF& frame);
// Puts the panel at the saved frame when `usable` accepts it on today's screens.
bool restore(UserDefaults& defaults, const QString& key, UsableFrame usable, QWidget& panel);
void placeOnPointerScreen(QWidget& panel);
// Shows the panel on every workspace, raised and active.
void present(QWidget& panel);

}  // namespace PickerPanelFrame
