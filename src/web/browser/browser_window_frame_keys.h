#pragma once

#include <QList>
#include <QString>
#include <QUuid>

class UserDefaults;

// The frame a browser window keeps under its own key, "<prefix><UUID>". Window ids are made
// afresh for every window, so such a key is never read again once its window has closed: it
// goes when the window closes, and keys an earlier run left behind go when a window of the
// kind opens. Main thread only.
namespace BrowserWindowFrameKeys {

// `prefix` ends with its separator ("WebCaptureWindowFrame."); the id is written upper-case.
QString key(const QString& prefix, const QUuid& windowID);
void forget(UserDefaults& defaults, const QString& prefix, const QUuid& windowID);
// Removes every "<prefix><UUID>" key but those of the windows still open.
void removeStale(UserDefaults& defaults, const QString& prefix, const QList<QUuid>& openWindowIDs);

}  // namespace BrowserWindowFrameKeys
