#pragma once

#include <QIcon>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

// One window a user may pick, as the window catalogue and the own-window resolver list it.
struct CapturableWindowItem {
  quint32 id = 0;          // the X window id
  qint32 ownerPID = 0;
  QString ownerName;       // "Unknown" when the window has no owner
  QString title;
  std::optional<QString> bundleID;  // the owner's desktop-file id (see RunningApplications)
  QRectF quartzBounds;     // root coordinates, y down
  int windowLayer = 0;
  QIcon appIcon;           // compared by identity (cache key)
  QString appDisplayName;      // filled by withListTitles
  QString windowDisplayTitle;  // filled by withListTitles
  QString listTitle;           // filled by withListTitles
  bool isOnScreen = true;
  bool sckMatched = false;     // listed among the shareable windows

  bool operator==(const CapturableWindowItem& other) const;
  bool operator!=(const CapturableWindowItem& other) const { return !(*this == other); }

  QString accessibilityLabel() const;

  // Sorts by owner name, then by title (the owner name for an untitled window), both compared
  // localised and ignoring case, keeping the input order for ties; numbers windows of one
  // application that share a title (" (1)", " (2)" by display name, then window id); marks game
  // clients " (Game)" or " (Launcher)"; and fills the three display fields.
  static QList<CapturableWindowItem> withListTitles(const QList<CapturableWindowItem>& items);
};
