#include "recording/engine/displays/shareable_display_order.h"

#include "platform/capture/randr_monitors.h"
#include "platform/capture/xcb_reply.h"
#include "recording/manager/recording_display_order.h"

#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <xcb/randr.h>
#include <xcb/xcb.h>

QList<ShareableDisplay> sortedShareableDisplays(QList<ShareableDisplay> displays, const QList<ScreenDescription>& screens) {
  QList<quint32> ids;
  for (const ShareableDisplay& display : displays) ids << display.displayID;
  std::stable_sort(displays.begin(), displays.end(), [&](const ShareableDisplay& a, const ShareableDisplay& b) {
    const int pa = recordingDisplayOrderPosition(a.displayID, ids, screens);
    const int pb = recordingDisplayOrderPosition(b.displayID, ids, screens);
    if (pa != pb) return pa < pb;
    return a.displayID < b.displayID;
  });
  return displays;
}

void sortedShareableDisplays(SortedShareableDisplaysCompletion completion) {
  ShareableContent::fetch([completion](std::optional<ShareableContent> content, QString error) {
    if (!content) {
      completion(std::nullopt, error);
      return;
    }
    completion(sortedShareableDisplays(content->displays, ScreenDescriptions::current()), QString());
  });
}

const ScreenDescription* screenOfDisplay(quint32 displayID, const QList<ScreenDescription>& screens) {
  for (const ScreenDescription& screen : screens)
    if (screen.displayID && *screen.displayID == displayID) return &screen;
  return nullptr;
}

QSize displayPointSize(const ShareableDisplay& display, const QList<ScreenDescription>& screens) {
  const ScreenDescription* screen = screenOfDisplay(display.displayID, screens);
  const double scale = screen && screen->scale > 0 ? screen->scale : 1.0;
  return QSize(int(std::lround(display.width() / scale)), int(std::lround(display.height() / scale)));
}

QString displaySizeLabel(const ShareableDisplay& display, const QList<ScreenDescription>& screens) {
  const QSize size = displayPointSize(display, screens);
  const QString dimensions = QString::number(size.width()) + QChar(0x00D7) + QString::number(size.height());
  if (const ScreenDescription* screen = screenOfDisplay(display.displayID, screens))
    return screen->name + QStringLiteral(" \u2014 ") + dimensions;
  return dimensions;
}

QString displaySizeLabel(const ShareableDisplay& display) { return displaySizeLabel(display, ScreenDescriptions::current()); }

namespace BuiltInDisplays {

bool isBuiltInOutput(const QString& outputName, const QString& connectorType) {
  if (connectorType.compare(QLatin1String("Panel"), Qt::CaseInsensitive) == 0) return true;
  for (const char* prefix : {"eDP", "LVDS", "DSI"})
    if (outputName.startsWith(QLatin1String(prefix))) return true;
  return false;
}

QSet<quint32> query(const QList<quint32>& displayIDs) {
  using quillora::xcb::Reply;
  QSet<quint32> builtIn;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return builtIn;
  }
  const char* atomName = "ConnectorType";
  Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(atomName)), atomName), nullptr));
  for (quint32 id : displayIDs) {
    if (id & RandrMonitors::kMonitorWithoutOutputBit) continue;  // a virtual monitor
    Reply<xcb_randr_get_output_info_reply_t> info(
        xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, id, XCB_CURRENT_TIME), nullptr));
    if (!info) continue;
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                           xcb_randr_get_output_info_name_length(info.get()));
    QString connector;
    if (atom && atom->atom != XCB_ATOM_NONE) {
      Reply<xcb_randr_get_output_property_reply_t> property(xcb_randr_get_output_property_reply(
          c, xcb_randr_get_output_property(c, id, atom->atom, XCB_ATOM_ANY, 0, 1, 0, 0), nullptr));
      if (property && property->format == 32 && property->num_items >= 1) {
        const xcb_atom_t value = *reinterpret_cast<const xcb_atom_t*>(xcb_randr_get_output_property_data(property.get()));
        Reply<xcb_get_atom_name_reply_t> valueName(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, value), nullptr));
        if (valueName)
          connector = QString::fromUtf8(xcb_get_atom_name_name(valueName.get()), xcb_get_atom_name_name_length(valueName.get()));
      }
    }
    if (isBuiltInOutput(name, connector)) builtIn.insert(id);
  }
  xcb_disconnect(c);
  return builtIn;
}

}  // namespace BuiltInDisplays
