#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Files of the user's a desktop's screenshot took the name of, or wrote over for good: each said
// in the log and to whoever tells the user, on any thread.
namespace ScreenshotTroubles {

// Whoever tells the user (its words, plain); set at start-up. Unset: the log alone has them.
void setTeller(std::function<void(const QString& body)> tell);
void tell(const QStringList& troubles);

}  // namespace ScreenshotTroubles
