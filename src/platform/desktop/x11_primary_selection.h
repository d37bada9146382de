#pragma once

#include <QString>
#include <optional>

// The text the front application has selected: the X PRIMARY selection (never the clipboard).
namespace X11PrimarySelection {

// Asks the selection's owner on a connection of its own, waiting at most `timeoutMs`; none
// without a display, without an owner, when the owner does not answer in time or offers no
// text. Blocks: call it off the interface thread.
std::optional<QString> read(int timeoutMs);

}  // namespace X11PrimarySelection

// The X bell, the desktop's alert sound.
namespace X11Bell {

// Rings it once on the application's connection (nothing off X11).
void ring();

}  // namespace X11Bell
