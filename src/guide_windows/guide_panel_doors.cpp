#include "guide_windows/guide_panel_doors.h"

#include <QHash>

namespace guide_panel_doors_detail {

QHash<int, GuidePanelDoors::Presenter>& presenters() {
  static QHash<int, GuidePanelDoors::Presenter> table;
  return table;
}

}  // namespace guide_panel_doors_detail

namespace GuidePanelDoors {

void setPresenter(GuidePanelDoor door, Presenter presenter) {
  guide_panel_doors_detail::presenters().insert(int(door), std::move(presenter));
}

bool isInstalled(GuidePanelDoor door) {
  return static_cast<bool>(guide_panel_doors_detail::presenters().value(int(door)));
}

void present(GuidePanelDoor door, const QString& argument) {
  // A copy: a presenter may replace the table's entries while it runs.
  const Presenter presenter = guide_panel_doors_detail::presenters().value(int(door));
  if (presenter) presenter(argument);
}

}  // namespace GuidePanelDoors
