#pragma once

#include "web/browser/browser_window_directory.h"

#include <QList>
#include <QString>


// The rows of the bring-to-front picker for open browser windows, in list order.
namespace BrowserPickerRows {

// "Recording Browser 1", …; the microphone flag needs the microphone setting and an audio tab.
QList<BrowserWindowFrontPickerItem> recordingBrowserPickerItems(const QList<BrowserWindowRecord>& windows,
                                                                bool recordMicrophone);
// "Web Capture 1", …; recording while any tab captures; never with microphone audio.
QList<BrowserWindowFrontPickerItem> captureBrowserPickerItems(const QList<BrowserWindowRecord>& windows);

// The active tab's title (else its address) and the tab count: "Example • 3 tabs", or "1 tab".
QString tabSubtitle(const QList<BrowserTabRecord>& tabs, const std::optional<QUuid>& activeTabID);

}  // namespace BrowserPickerRows
