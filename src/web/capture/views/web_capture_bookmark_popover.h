#pragma once

#include "web/capture/web_capture_bookmark.h"

#include <functional>

class QFrame;
class WebCaptureBookmarkStore;

// What a browser's bookmarks popover offers: adding the current page, opening a bookmark (which
// closes the popover) and removing one from the store (the popover stays).
struct WebCaptureBookmarkPopoverActions {
  bool canAddCurrentPage = false;
  std::function<void()> addCurrentPage;
  std::function<void(const WebCaptureBookmark&)> openBookmark;
};

// Fills the popover (a frame with a vertical layout) anew: "Bookmarks", "Add current page", then
// the store's bookmarks newest first, or the empty-list hint.
void rebuildWebCaptureBookmarkPopover(QFrame* popover, WebCaptureBookmarkStore* store,
                                      const WebCaptureBookmarkPopoverActions& actions);
