#pragma once

#include "recording/engine/core/mobility_core_options.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

// The state of one multi-region session as its panel shows it: how many regions the session asks
// for, the regions drawn so far (in drawing order) and which region takes the microphone. The
// region selector creates and fills it; the panel redraws on `changed`. Main thread.
class MultiRegionSessionPanelModel : public QObject {
  Q_OBJECT
 public:
  qint64 totalCount() const { return m_totalCount; }
  const std::vector<RegionTarget>& committedRegions() const { return m_committedRegions; }
  qint64 micSelectionIndex() const { return m_micSelectionIndex; }

  void setTotalCount(qint64 count);
  void setCommittedRegions(const std::vector<RegionTarget>& regions);
  void setMicSelectionIndex(qint64 index);

  // "2 / 3".
  QString countText() const;
  // "Region 3 of 3" while regions are missing, "Starting recording…" once all are drawn.
  QString statusText() const;
  bool isComplete() const { return qint64(m_committedRegions.size()) >= m_totalCount; }

  // "1280×720": width and height rounded toward zero.
  static QString sizeLabel(const QRectF& rect);
  // "Display 2 · 300×200"; `displayLabel` names a display ("Display 2", or its screen's name).
  static QString rowDetail(const RegionTarget& region, const std::function<QString(quint32)>& displayLabel);
  // "Display <n>" by the recordings' display order, else the screen's name, else "Display".
  static QString displayLabel(quint32 displayID);

 signals:
  void changed();

 private:
  qint64 m_totalCount = 1;
  std::vector<RegionTarget> m_committedRegions;
  qint64 m_micSelectionIndex = 1;
};
