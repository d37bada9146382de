#pragma once

#include <QList>
#include <QtGlobal>

// The displays of the region recording being prepared or running, read by the region kill
// switches. Written by the target catalogue's region bookkeeping. Main thread.
struct RegionCaptureSessionSnapshot {
  QList<quint32> displayIDs;

  static RegionCaptureSessionSnapshot& shared() {
    static RegionCaptureSessionSnapshot snapshot;
    return snapshot;
  }
};
