#pragma once

#include "web/capture/web_capture_session_store.h"

#include <QUuid>

// The recording browser keeps the capture browser's session form: the tabs' addresses and the
// active position, stored as {"tabURLs":[…],"activeTabIndex":n}.
using WebRecordingSessionSnapshot = WebCaptureSessionSnapshot;

// The remembered tabs of one recording-browser window. The primary window's session lives under
// one fixed key, so that it outlives the window; every other window (further tabbed windows and
// standalone recording windows) stores under a key made from its own UUID. The store only keeps
// and writes what it is given; the view model decides what and when. Main thread only.
class WebRecordingSessionStore : public WebCaptureSessionStore {
  Q_OBJECT
 public:
  static inline const QString kPrimaryKey = QStringLiteral("Quillora.WebRecording.Session.v1");

  WebRecordingSessionStore(UserDefaults& defaults, const QUuid& windowID, bool isPrimaryWindow, QObject* parent = nullptr);
  WebRecordingSessionStore(const QUuid& windowID, bool isPrimaryWindow, QObject* parent = nullptr);

  // The application-wide store under the primary key.
  static WebRecordingSessionStore& shared();
  // "Quillora.WebRecording.Session." + the UUID in upper case, or the primary key.
  static QString keyFor(const QUuid& windowID, bool isPrimaryWindow);

  QString userDefaultsKey() const { return m_key; }
  // What is stored under the key now (none when missing or undecodable; nothing is removed).
  std::optional<WebRecordingSessionSnapshot> loadSnapshot(const QString& key) const;

 private:
  UserDefaults& m_defaults;
  QString m_key;
};
