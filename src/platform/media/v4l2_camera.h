#pragma once

#include "platform/media/camera_device.h"

#include <QString>
#include <memory>
#include <vector>

// Cameras of the kernel's video4linux layer.
namespace V4L2Camera {

struct Discovered {
  QString uniqueID;  // the /dev/v4l/by-id name, else bus_info + ":" + card
  QString name;      // the driver's card name
  QString path;      // the device node
  std::vector<CameraFormat> formats;  // in the driver's order; only encodings we can convert
  bool accessDenied = false;          // the node exists but we may not open it
};

// The capture devices among `folder`'s video<N> nodes, in number order: those whose device caps
// offer video capture and streaming. Nodes that are not V4L2 devices, or that only output,
// are skipped. A node we may not open is listed (named after the node) so that choosing it
// says why it cannot be used.
std::vector<Discovered> discover(const QString& folder = QStringLiteral("/dev"));

// The stream of one device node: mmap buffers read on a thread of its own.
std::unique_ptr<CameraStreamBackend> makeBackend(const QString& path, const QString& name);

}  // namespace V4L2Camera
