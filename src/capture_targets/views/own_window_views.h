#pragma once

// What the interface layer contributes to the own-window rules, installed at start-up: drawing
// one of our windows into a picture (its content at the screen's device pixel ratio), and the
// "QuilloraOwnWindowsVisibilityChanged" notice whenever one of our windows is shown or hidden.
namespace OwnWindowViews {

void installOwnWindowRenderer();
void installVisibilityNotices();

}  // namespace OwnWindowViews
