#include "web/capture/views/web_capture_bookmark_popover.h"

#include "web/capture/views/web_capture_browser_chrome.h"
#include "web/capture/views/web_capture_home_view.h"
#include "web/capture/views/web_capture_symbol_icon.h"
#include "web/capture/web_capture_bookmark_store.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QFont popoverCaptionFont(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * 0.85);
  return font;
}

}  // namespace

void rebuildWebCaptureBookmarkPopover(QFrame* popover, WebCaptureBookmarkStore* store,
                                      const WebCaptureBookmarkPopoverActions& actions) {
  QPointer<QFrame> weakPopover(popover);
  QPointer<WebCaptureBookmarkStore> weakStore(store);
  auto* column = static_cast<QVBoxLayout*>(weakPopover->layout());
  clearWebBrowserLayout(column);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  auto* heading = new QLabel(QStringLiteral("Bookmarks"), weakPopover);
  QFont headline = heading->font();
  headline.setWeight(QFont::DemiBold);
  heading->setFont(headline);
  column->addWidget(heading);
  auto* add = new QPushButton(webCaptureSymbolIcon(QStringLiteral("bookmark.fill"), popover->palette().color(QPalette::ButtonText)),
                              QStringLiteral("Add current page"), weakPopover);
  add->setObjectName(QStringLiteral("webCaptureAddBookmark"));
  add->setEnabled(actions.canAddCurrentPage);
  QObject::connect(add, &QPushButton::clicked, popover, [add = actions.addCurrentPage] {
    if (add) add();
  });
  column->addWidget(add, 0, Qt::AlignLeft);
  const QList<WebCaptureBookmark> bookmarks =
      weakStore ? WebCaptureHomeView::sortedBookmarks(weakStore->bookmarks()) : QList<WebCaptureBookmark>{};
  if (bookmarks.isEmpty()) {
    auto* empty = new QLabel(QStringLiteral("No bookmarks yet. Open a page, then add it here."), weakPopover);
    empty->setObjectName(QStringLiteral("webCaptureNoBookmarks"));
    empty->setWordWrap(true);
    empty->setFont(popoverCaptionFont(popover->font()));
    column->addWidget(empty);
  } else {
    auto* divider = new QFrame(weakPopover);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* scroll = new QScrollArea(weakPopover);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(220);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (const WebCaptureBookmark& bookmark : bookmarks) {
      auto* row = new QWidget(list);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      line->setSpacing(8);
      auto* open = new QPushButton(row);
      open->setObjectName(QStringLiteral("webCaptureOpenBookmark"));
      open->setFlat(true);
      auto* label = new QVBoxLayout(open);
      label->setContentsMargins(0, 0, 0, 0);
      label->setSpacing(2);
      auto* title = new QLabel(bookmark.title, open);
      title->setTextFormat(Qt::PlainText);
      title->setWordWrap(true);
      auto* address = new QLabel(bookmark.url, open);
      address->setTextFormat(Qt::PlainText);
      address->setFont(popoverCaptionFont(popoverCaptionFont(popover->font())));
      label->addWidget(title);
      label->addWidget(address);
      open->setMinimumHeight(label->sizeHint().height());
      QObject::connect(open, &QPushButton::clicked, popover, [weakPopover, open = actions.openBookmark, bookmark] {
        if (open) open(bookmark);
        if (weakPopover) weakPopover->hide();
      });
      auto* remove = new QPushButton(QStringLiteral("Remove"), row);
      remove->setObjectName(QStringLiteral("webCaptureRemoveBookmark"));
      remove->setFlat(true);
      const QUuid id = bookmark.id;
      QObject::connect(remove, &QPushButton::clicked, popover, [weakStore, id] {
        if (weakStore) weakStore->remove(id);
      });
      line->addWidget(open, 1);
      line->addWidget(remove, 0, Qt::AlignTop);
      rows->addWidget(row);
    }
    scroll->setWidget(list);
    column->addWidget(scroll);
  }
  weakPopover->adjustSize();
}
