#pragma once

#include "platform/capture/screen_descriptions.h"
#include "platform/capture/shareable_content.h"

#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

// The displays a recording can target, in the order recordings name them, and how they are
// labelled. The pickers and the recording engines share these so that a display is called the
// same everywhere.

// Displays that show a screen first, in the recording manager's screen order; the others after
// them by increasing identifier.
QList<ShareableDisplay> sortedShareableDisplays(QList<ShareableDisplay> displays, const QList<ScreenDescription>& screens);

// The current displays, read off the interface thread and sorted on the main thread against the
// current screens. The completion runs exactly once, on the main thread: with the displays, or
// with none and the reason.
using SortedShareableDisplaysCompletion =
    std::function<void(std::optional<QList<ShareableDisplay>> displays, const QString& error)>;
void sortedShareableDisplays(SortedShareableDisplaysCompletion completion);

// The screen showing the display, or null.
const ScreenDescription* screenOfDisplay(quint32 displayID, const QList<ScreenDescription>& screens);

// The display's size in device-independent pixels: its pixels divided by its screen's scale.
QSize displayPointSize(const ShareableDisplay& display, const QList<ScreenDescription>& screens);

// "<screen name> — W×H" in device-independent pixels, or "W×H" when no screen shows it.
QString displaySizeLabel(const ShareableDisplay& display, const QList<ScreenDescription>& screens);
QString displaySizeLabel(const ShareableDisplay& display);  // the current screens; main thread

namespace BuiltInDisplays {

// Whether a RandR output is a computer's own panel: its ConnectorType says "Panel", or its name
// starts with eDP, LVDS or DSI.
bool isBuiltInOutput(const QString& outputName, const QString& connectorType);

// Which of the displays are built-in panels. Virtual monitors (no output) are external. Opens a
// short connection of its own: never on the interface thread.
QSet<quint32> query(const QList<quint32>& displayIDs);

}  // namespace BuiltInDisplays
