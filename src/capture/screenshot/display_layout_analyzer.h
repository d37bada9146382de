#pragma once

#include "platform/capture/screen_descriptions.h"

#include <QColorSpace>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

enum class DisplayPosition { left, right, top, bottom, topLeft, topRight, bottomLeft, bottomRight, center };
enum class DisplayRole { main, secondary, extended, mirror, external };

// One display. Equal and hashed by displayID alone.
//
// Coordinates: `bounds` is the screen's frame in Qt's global coordinates (y down), which is what
// every Linux caller works with. The layout rules were written for a y-up desktop whose origin is
// the lower-left corner of the main display; position names and capture order are computed on
// that y-up form of the frame (platformFrame: y' = main display height − (y + height)), so "the
// lower edge first" still means the display lower on the desk comes first.
struct DisplayInfo {
  QString id;  // a fresh UUID per value
  quint32 displayID = 0;
  QRectF bounds;
  QSizeF resolution;
  bool isMain = false;
  QString name;
  bool isRetina = false;
  QColorSpace colorSpace;  // invalid: none reported
  QString intelligentName;
  DisplayPosition displayPosition = DisplayPosition::center;
  DisplayRole displayRole = DisplayRole::secondary;
  QRectF platformFrame;  // bounds in the y-up form the layout rules use

  bool operator==(const DisplayInfo& other) const { return displayID == other.displayID; }

  // Part of the list `screens`, for `screens[index]`; none when it has no display identifier.
  static std::optional<DisplayInfo> makeFromScreen(const QList<ScreenDescription>& screens, int index);
  static DisplayPosition positionForBounds(const QRectF& platformFrame);
  static DisplayRole roleFor(bool isMain, const QSizeF& size, qreal scale);
  static QString makeIntelligentName(bool isMain, DisplayPosition position, DisplayRole role, bool isRetina,
                                     qreal width, qreal height);
};

inline size_t qHash(const DisplayInfo& info, size_t seed = 0) { return ::qHash(info.displayID, seed); }

struct DisplayArrangement {
  QList<DisplayInfo> displays;  // as given, not sorted
  QRectF totalBounds;
  std::optional<DisplayInfo> mainDisplay;

  static DisplayArrangement make(const QList<DisplayInfo>& displays);
};

// The connected displays, published when a display is connected or disconnected. Lives on the
// main thread; refreshDisplays may be called from any thread (off the main thread the refresh is
// run on the main thread later, because Qt's screens are read there).
class DisplayLayoutAnalyzer : public QObject {
  Q_OBJECT
 public:
  using ScreenSource = std::function<QList<ScreenDescription>()>;

  static DisplayLayoutAnalyzer& shared();
  // Tests pass their own screens; observe=false leaves Qt's screen signals alone.
  explicit DisplayLayoutAnalyzer(ScreenSource screens, bool observe = true, QObject* parent = nullptr);
  ~DisplayLayoutAnalyzer() override;

  const std::optional<DisplayArrangement>& currentArrangement() const { return m_currentArrangement; }
  const QList<DisplayInfo>& availableDisplays() const { return m_availableDisplays; }
  bool didEnsureLayoutReadyForSession() const { return m_didEnsureLayoutReadyForSession; }

  void ensureLayoutReadyForSession();
  void refreshDisplays();
  QList<DisplayInfo> allDisplays() const { return m_availableDisplays; }
  QList<DisplayInfo> displaysByPosition() const;
  QList<DisplayInfo> orderedDisplays() const;  // capture order
  void startObservingDisplayChanges();
  // The handler of a screen configuration change (Qt's screen signals call it).
  void screenParametersDidChange();

 signals:
  void displaysWillChange();
  void displaysChanged();

 private:
  void watchScreen(QObject* screen);

  ScreenSource m_screens;
  std::optional<DisplayArrangement> m_currentArrangement;
  QList<DisplayInfo> m_availableDisplays;
  QList<QMetaObject::Connection> m_displayChangeObserver;
  bool m_didEnsureLayoutReadyForSession = false;
};
