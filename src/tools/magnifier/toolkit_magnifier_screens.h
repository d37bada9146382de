#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

// One connected display as the magnifier sees it; frames in Qt's global coordinates.
struct ToolkitMagnifierScreen {
  quint32 displayID = 0;
  QRectF frame;
  double scale = 1;         // device pixels per point
  double refreshRate = 60;  // frames a second
  bool primary = false;
};

// The connected displays, asked for when they change (never per frame). The source can be
// replaced for tests (a fake screen list).
class ToolkitMagnifierScreens : public QObject {
  Q_OBJECT
 public:
  using Source = std::function<QList<ToolkitMagnifierScreen>()>;
  explicit ToolkitMagnifierScreens(Source source = {}, QObject* parent = nullptr);

  // Qt's screens matched to their RandR display identifiers.
  static QList<ToolkitMagnifierScreen> connectedScreens();

  const QList<ToolkitMagnifierScreen>& screens() const { return m_screens; }
  void refresh();  // asks the source again; emits changed()
  void setSource(Source source);

  // The first screen whose frame holds the point; else the main screen; else the first; else none.
  std::optional<ToolkitMagnifierScreen> screenFor(const QPointF& point) const;
  std::optional<ToolkitMagnifierScreen> screenWithID(quint32 displayID) const;

 signals:
  void changed();

 private:
  void watchScreens();
  Source m_source;
  QList<ToolkitMagnifierScreen> m_screens;
};
