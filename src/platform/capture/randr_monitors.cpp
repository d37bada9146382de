#include "platform/capture/randr_monitors.h"
#include "platform/capture/xcb_reply.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

using quillora::xcb::Reply;

QString atomName(xcb_connection_t* connection, xcb_atom_t atom) {
  Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
  if (!reply) return {};
  return QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

}  // namespace

namespace RandrMonitors {

quint32 displayIdFor(quint32 firstOutput, quint32 nameAtom) {
  return firstOutput != 0 ? firstOutput : (kMonitorWithoutOutputBit | nameAtom);
}

std::vector<RandrMonitor> query(xcb_connection_t* connection) {
  std::vector<RandrMonitor> monitors;
  if (!connection || xcb_connection_has_error(connection)) return monitors;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return monitors;
  Reply<xcb_randr_query_version_reply_t> version(
      xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
  if (!version || (version->major_version == 1 && version->minor_version < 5)) return monitors;
  Reply<xcb_randr_get_monitors_reply_t> reply(
      xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, screen->root, 1), nullptr));
  if (!reply) return monitors;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
    const xcb_randr_monitor_info_t* info = it.data;
    const int outputCount = xcb_randr_monitor_info_outputs_length(info);
    const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(info);
    RandrMonitor monitor;
    monitor.displayID = displayIdFor(outputCount > 0 ? outputs[0] : 0, info->name);
    monitor.name = atomName(connection, info->name);
    monitor.geometry = QRect(info->x, info->y, info->width, info->height);
    monitor.primary = info->primary != 0;
    monitors.push_back(monitor);
  }
  return monitors;
}

std::vector<RandrMonitor> current() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  std::vector<RandrMonitor> monitors = query(connection);
  if (connection) xcb_disconnect(connection);
  return monitors;
}

}  // namespace RandrMonitors
