#pragma once

#include "platform/capture/portal/portal_request.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// A client of org.freedesktop.portal.ScreenCast: one session from CreateSession through
// SelectSources and Start to OpenPipeWireRemote, closed when the object goes. Blocking calls
// with a bound each, on a capture worker (never the interface thread).
class PortalScreenCast {
 public:
  // The portal's numbers for what may be shared and how the pointer is shown.
  enum SourceType : uint { monitor = 1, window = 2, virtualMonitor = 4 };
  enum CursorMode : uint { hidden = 1, embedded = 2, metadata = 4 };
  // 0: forget the choice; 1: while this application runs; 2: until the user revokes it.
  enum PersistMode : uint { doNotPersist = 0, persistWhileRunning = 1, persistUntilRevoked = 2 };

  struct Selection {
    uint types = monitor;
    bool multiple = false;
    uint cursorMode = hidden;
    uint persistMode = doNotPersist;
    QString restoreToken;  // a token an earlier Start gave: the desktop may skip its chooser
  };

  struct Stream {
    quint32 nodeId = 0;
    std::optional<QPoint> position;  // in the desktop's logical layout, when the portal says
    std::optional<QSize> size;
    uint sourceType = 0;
  };

  struct Started {
    PortalRequest::Answer answer;
    QList<Stream> streams;
    QString restoreToken;  // when the desktop keeps the choice (persistMode above 0)
  };

  // With a withdrawal, its requests come back withdrawn once it is withdrawn (the session is
  // closed when this goes).
  explicit PortalScreenCast(int timeoutMs, std::shared_ptr<const PortalRequest::Withdrawal> withdrawal = {});
  ~PortalScreenCast();  // closes the session
  PortalScreenCast(const PortalScreenCast&) = delete;
  PortalScreenCast& operator=(const PortalScreenCast&) = delete;

  // What this portal offers; none when there is no ScreenCast portal.
  static std::optional<uint> availableSourceTypes();
  static std::optional<uint> availableCursorModes();

  PortalRequest::Answer createSession();
  PortalRequest::Answer selectSources(const Selection& selection);
  // With boundMs, the most Start may wait in place of the session's own bound.
  Started start(std::optional<int> boundMs = std::nullopt);
  // A PipeWire remote that sees this session's streams only: an open file descriptor the caller
  // owns, or -1 with error set.
  int openPipeWireRemote(QString* error);
  void close();
  // Calls `closed` once (on the interface thread, whose event loop must run) when the desktop
  // closes the session by itself: the user's "Stop sharing", a display unplugged.
  void watchClosed(std::function<void()> closed);

  // The streams' list of a Start's results (a(ua{sv})).
  static QList<Stream> streamsOf(const QVariantMap& results);

 private:
  std::function<void()> closerOfSession() const;
  int m_timeoutMs;
  std::shared_ptr<const PortalRequest::Withdrawal> m_withdrawal;
  QString m_session;  // the session's object path once created
  class ClosedReceiver;
  ClosedReceiver* m_closedReceiver = nullptr;  // lives on the interface thread
};
