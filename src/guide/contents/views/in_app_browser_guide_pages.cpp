#include "guide/contents/views/in_app_browser_guide_pages.h"

#include "guide/contents/views/guide_content_parts.h"
#include "guide/views/guide_view_parts.h"
#include "web/browser/browser_limit_alerts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace in_app_browser_pages_detail {

// The browser windows' limits as the windows enforce them, the same for either kind.
constexpr int maximumTabbedBrowserWindows = kBrowserWindowLimit;
constexpr int maximumStandaloneWindows = kBrowserWindowLimit;

QWidget* browserGuideBody(const QString& text) { return GuideViewParts::text(text, SettingsTextStyle::body); }

QFrame* browserGuideDivider() {
  auto* line = new QFrame;
  line->setObjectName(QStringLiteral("inAppBrowserGuideDivider"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  return line;
}

// A page: its rows in a column, 28 × 24 inset, at most 640 wide at the leading edge.
QVBoxLayout* browserGuidePage(QWidget* page, QWidget*& column) {
  column = new QWidget;
  auto* rows = new QVBoxLayout(column);
  rows->setContentsMargins(28, 24, 28, 24);
  rows->setSpacing(16);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GuideContentParts::limitedWidth(column, 640, false));
  return rows;
}

}  // namespace in_app_browser_pages_detail

using namespace in_app_browser_pages_detail;

InAppBrowserGuideSectionHeader::InAppBrowserGuideSectionHeader(const QString& systemImage, const QString& title,
                                                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("InAppBrowserGuideSectionHeader"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(GuideViewParts::secondarySymbol(systemImage, 13), 0, Qt::AlignVCenter);
  row->addWidget(GuideViewParts::text(title, SettingsTextStyle::title3, QFont::DemiBold), 1, Qt::AlignVCenter);
}

QString InAppBrowserWindowsAndTabsGuideSection::limitsText(int tabbedWindows, int standaloneWindows) {
  return QStringLiteral("You can open up to %1 tabbed browser windows and %2 standalone windows at once. Tabbed windows "
                        "support multiple tabs; standalone windows are single-page surfaces for quick capture or "
                        "recording.")
      .arg(tabbedWindows)
      .arg(standaloneWindows);
}

InAppBrowserWindowsAndTabsGuideSection::InAppBrowserWindowsAndTabsGuideSection(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("InAppBrowserWindowsAndTabsGuideSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(browserGuideBody(limitsText(maximumTabbedBrowserWindows, maximumStandaloneWindows)));
  column->addWidget(browserGuideBody(
      QStringLiteral("Use New Web Capture Window or New Recording Browser Window in the menu to open the other window "
                     "type while one is already open. Standalone windows have no tabs, bookmarks, or saved session.")));
}

WebCaptureBrowserWindowsAndTabsGuide::WebCaptureBrowserWindowsAndTabsGuide(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("WebCaptureBrowserWindowsAndTabsGuide"));
  QWidget* column = nullptr;
  QVBoxLayout* rows = browserGuidePage(this, column);
  rows->addWidget(new InAppBrowserGuideSectionHeader(QStringLiteral("macwindow.on.rectangle"),
                                                     QStringLiteral("Browser windows and tabs")));
  rows->addWidget(GuideViewParts::text(
      QStringLiteral("Limits for Web Capture windows and tabs, and what that means for memory use."),
      SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
  rows->addWidget(new InAppBrowserWindowsAndTabsGuideSection);
}

UsingRecordingBrowserGuide::UsingRecordingBrowserGuide(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("UsingRecordingBrowserGuide"));
  QWidget* column = nullptr;
  QVBoxLayout* rows = browserGuidePage(this, column);
  rows->addWidget(new InAppBrowserGuideSectionHeader(QStringLiteral("macwindow.on.rectangle"),
                                                     QStringLiteral("Browser windows and tabs")));
  rows->addWidget(new InAppBrowserWindowsAndTabsGuideSection);
  rows->addWidget(browserGuideDivider());
  rows->addWidget(new InAppBrowserGuideSectionHeader(QStringLiteral("record.circle"), QStringLiteral("Recording controls")));
  rows->addWidget(browserGuideBody(QStringLiteral("Start and stop recording from the control bar inside each tab.")));
  rows->addWidget(browserGuideDivider());
  rows->addWidget(new InAppBrowserGuideSectionHeader(QStringLiteral("mic"), QStringLiteral("Microphone audio")));
  rows->addWidget(browserGuideBody(
      QStringLiteral("When the microphone is on and a browser window has multiple tabs, Quillora asks which tab should "
                     "include microphone audio the first time you start recording in that browser window. Every other "
                     "tab you record in that window is video only.")));
  rows->addWidget(browserGuideDivider());
  rows->addWidget(new InAppBrowserGuideSectionHeader(QStringLiteral("pin.fill"), QStringLiteral("Pinned site headers")));
  rows->addWidget(browserGuideBody(
      QStringLiteral("When recording starts, compact top site headers are pinned so they scroll with the page.")));
  rows->addWidget(browserGuideBody(
      QStringLiteral("Many sites use a slim header bar at the top of the page. During Web Recording, Quillora keeps that "
                     "header attached to the page content so it moves naturally as the page scrolls in your recording — "
                     "instead of staying fixed on screen.")));
  rows->addWidget(GuideViewParts::text(
      QStringLiteral("This applies only while Web Recording is active in the Recording Browser."),
      SettingsTextStyle::subheadline, QFont::Normal, SettingsText::Tone::secondary));
}
