#pragma once

#include "web/capture/web_capture_bookmark.h"

#include <QList>
#include <QObject>
#include <QString>

class UserDefaults;

// The user's capture bookmarks, in insertion order, kept as one JSON array in the user
// defaults. Loaded once; afterwards the list in memory is the truth and each save writes it
// whole. Main thread only.
class WebCaptureBookmarkStore : public QObject {
  Q_OBJECT
 public:
  static inline const QString kDefaultsKey = QStringLiteral("Quillora.WebCapture.Bookmarks.v1");

  WebCaptureBookmarkStore(UserDefaults& defaults, QString userDefaultsKey = kDefaultsKey, QObject* parent = nullptr);

  static WebCaptureBookmarkStore& shared();

  const QList<WebCaptureBookmark>& bookmarks() const { return m_bookmarks; }
  QString userDefaultsKey() const { return m_key; }

  // The stored list, element by element: an element that does not decode is skipped, and the
  // stored data is copied under the key plus ".damaged" so that the next save loses nothing.
  QList<WebCaptureBookmark> load();
  void save();
  // Appends and saves: the same address bookmarked twice is kept twice.
  void add(const WebCaptureBookmark& bookmark);
  // Removes every bookmark with this id (the rest keep their order), then saves.
  void remove(const QUuid& id);

 signals:
  void bookmarksChanged();

 private:
  UserDefaults& m_defaults;
  QString m_key;
  QList<WebCaptureBookmark> m_bookmarks;
};
