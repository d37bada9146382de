#include "ui/windows/views/all_workspaces_keeper.h"

#include "platform/desktop/x11_all_workspaces.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace all_workspaces_keeper_detail {

// The widget's show event comes after its native window exists and before it is mapped.
class AllWorkspacesKeeper : public QObject {
 public:
  explicit AllWorkspacesKeeper(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("quilloraAllWorkspacesKeeper"));
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent())
      X11AllWorkspaces::showOnAllWorkspaces(static_cast<QWidget*>(watched)->windowHandle());
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace all_workspaces_keeper_detail

void keepOnAllWorkspaces(QWidget* window) {
  using all_workspaces_keeper_detail::AllWorkspacesKeeper;
  if (!window) return;
  window = window->window();
  if (!window->findChild<AllWorkspacesKeeper*>(QStringLiteral("quilloraAllWorkspacesKeeper"), Qt::FindDirectChildrenOnly))
    new AllWorkspacesKeeper(window);
  if (window->windowHandle()) X11AllWorkspaces::showOnAllWorkspaces(window->windowHandle());
}
