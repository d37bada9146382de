#pragma once

#include <QUrl>

class QMimeData;

// Which drags a browser tab's view accepts: a web address, never a file.

// Whether the drag carries a local file.
bool webBrowserDropHoldsFiles(const QMimeData& data);
// The address a drop would load: the first non-file entry of the URL list, else the trimmed
// text when it parses as a URL with a scheme; empty when there is none.
QUrl webBrowserDropAddress(const QMimeData& data);
// No files, an address, and the address browsable.
bool isWebBrowserDropAllowed(const QMimeData& data);
