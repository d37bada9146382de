#include "app/menu_bar/views/status_menu_builder.h"

#include "colour_vision/colour_vision_mapping.h"
#include "app/menu_bar/views/header_menu_item_view.h"
#include "app/menu_bar/views/status_menu_item.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "web/browser/browser_window_directory.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QWidgetAction>

namespace {

constexpr int kMultiWindowLimit = 10;

const QString kWebCaptureItem = QStringLiteral("QuilloraMenuWebCapture");
const QString kWebCaptureNewWindowItem = QStringLiteral("QuilloraMenuWebCaptureNewWindow");
const QString kBringCaptureWindowItem = QStringLiteral("BringCaptureWindowToFrontItem");

int openWebCaptureWindowCount() {
  const auto* browsers = BrowserWindowDirectory::installed();
  return browsers ? browsers->openWebCaptureWindowCount() : 0;
}

}  // namespace

QAction* StatusMenuBuilder::addItem(QMenu* menu, const ItemSpec& spec) const {
  return addItem(menu, spec, SystemColors::blue());
}

QAction* StatusMenuBuilder::addItem(QMenu* menu, const ItemSpec& spec, const QColor& colour) const {
  QAction* item = makeItem(menu, spec, colour);
  menu->addAction(item);
  return item;
}

QAction* StatusMenuBuilder::makeItem(QMenu* menu, const ItemSpec& spec, const QColor& colour) const {
  auto* item = new QAction(menu);
  StatusMenuItem::setTitle(item, QString::fromUtf8(spec.title));
  StatusMenuItem::setCommand(item, QString::fromLatin1(spec.command));
  if (spec.identifier) item->setObjectName(QString::fromLatin1(spec.identifier));
  item->setData(spec.description);
  const QImage image = menuSymbolImage(QString::fromLatin1(spec.symbol),
                                       spec.fallbackSymbol ? QString::fromLatin1(spec.fallbackSymbol) : QString(),
                                       spec.adjustedColour ? colorblindAdjustedNSColor(colour) : colour);
  item->setIcon(QIcon(QPixmap::fromImage(image)));
  if (spec.hotkeyAction) applyHotkeyKeyEquivalent(QString::fromLatin1(spec.hotkeyAction), item);
  if (QObject* target = m_context.target) {
    const QByteArray slot(spec.command);
    QPointer<QObject> weak(target);
    QObject::connect(item, &QAction::triggered, target, [weak, slot] {
      if (weak) QMetaObject::invokeMethod(weak.data(), slot.constData(), Qt::DirectConnection);
    });
  }
  return item;
}

QAction* StatusMenuBuilder::makeHeaderItem(QMenu* menu, const QString& text, const QImage& image) {
  auto* item = new QWidgetAction(menu);
  StatusMenuItem::setTitle(item, QString());
  item->setData(text);
  item->setEnabled(false);
  auto* view = new HeaderMenuItemView(text, image);
  const QSize intrinsic = view->sizeHint();
  view->setGeometry(0, 0, std::max(HeaderMenuItemView::minimumWidth, intrinsic.width()), intrinsic.height());
  view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  item->setDefaultWidget(view);
  // Its text too, for the code that reads rows back and for assistive technology.
  item->setText(text);
  return item;
}

void StatusMenuBuilder::applyHotkeyKeyEquivalent(const QString& hotkeyAction, QAction* item) const {
  const std::optional<HotkeyConfig> record = m_context.hotkey ? m_context.hotkey(hotkeyAction) : std::nullopt;
  if (!record || record->key.isEmpty() || !hotKeyKey(record->key)) {
    StatusMenuItem::clearKeyEquivalent(item);
    return;
  }
  const std::optional<QString> key = HotkeyConfig::menuKeyEquivalent(record->key);
  if (!key) {
    StatusMenuItem::clearKeyEquivalent(item);
    return;
  }
  QStringList modifiers;
  for (const char* name : {"control", "option", "shift", "command"})
    if (record->modifiers.contains(QLatin1String(name))) modifiers << QString::fromLatin1(name);
  StatusMenuItem::setKeyEquivalent(item, *key, modifiers);
}

QString StatusMenuBuilder::multipleWindowsItemDescription() const {
  QString text = QStringLiteral("Select up to %1 windows, then capture each as a separate screenshot").arg(kMultiWindowLimit);
  const std::optional<QString> companion =
      m_context.multiWindowCompanionShortcut ? m_context.multiWindowCompanionShortcut() : std::nullopt;
  if (companion && !companion->isEmpty()) text += QStringLiteral(" (") + *companion + QLatin1Char(')');
  return text;
}

std::optional<QString> StatusMenuBuilder::screenshotItemTooltip(const QString& command) const {
  if (command == QLatin1String("screenshotFullScreen"))
    return QStringLiteral("Main display only • Use 'Focus Display Screenshot' for multi-monitor setups");
  if (command == QLatin1String("screenshotSelection"))
    return QStringLiteral("Drag to select a region • Quillora stays visible • Esc cancels the selection");
  if (command == QLatin1String("screenshotWindow"))
    return QStringLiteral("Hover for highlight • Click to capture • Cancel Selection exits (Keyboard Shortcuts) • "
                          "Quillora windows appear in the picker’s Quillora section when open");
  if (command == QLatin1String("screenshotMultipleWindows")) {
    const std::optional<QString> companion =
        m_context.multiWindowCompanionShortcut ? m_context.multiWindowCompanionShortcut() : std::nullopt;
    const QString shortcut =
        companion && !companion->isEmpty() ? *companion : QStringLiteral("Alt + Window Screenshot shortcut");
    return QStringLiteral("Add up to %1 windows in the panel • Done saves separate files • ").arg(kMultiWindowLimit) +
           shortcut + QStringLiteral(" • Quillora windows appear in the picker’s Quillora section when open");
  }
  if (command == QLatin1String("screenshotCurrentDisplay")) return QStringLiteral("Choose a display to capture");
  if (command == QLatin1String("captureAllDisplays"))
    return QStringLiteral("Captures all connected displays simultaneously • Creates a single image showing your "
                          "entire multi-monitor setup");
  return std::nullopt;
}

bool StatusMenuBuilder::showMenuTooltips() const { return m_context.settings && m_context.settings->showMenuTooltips(); }

bool StatusMenuBuilder::screenshotsBlockedForTooltips() const {
  return m_context.recording && m_context.recording->isRecording() && m_context.settings &&
         !m_context.settings->allowScreenshotsDuringRecording();
}

QMenu* StatusMenuBuilder::buildStatusMenu() const {
  auto* menu = new QMenu;
  menu->setObjectName(QStringLiteral("QuilloraStatusMenu"));
  menu->setToolTipsVisible(true);

  addItem(menu, {"Screenshot Full Screen", "screenshotFullScreen", "screenshot_fullscreen", "rectangle.inset.filled",
                 "rectangle", false, nullptr, QStringLiteral("Captures the main display as a screenshot")});
  addItem(menu, {"Screenshot Selection", "screenshotSelection", "screenshot_selection", "rectangle.dashed", "rectangle",
                 false, nullptr, QStringLiteral("Allows you to select a specific area of the screen to capture")});
  addItem(menu, {"Screenshot Window", "screenshotWindow", "screenshot_window", "macwindow", "rectangle", false, nullptr,
                 QStringLiteral("Captures a specific window by clicking on it")});
  addItem(menu, {"Screenshot Multiple Windows…", "screenshotMultipleWindows", "screenshot_multi_window", "macwindow",
                 "rectangle", false,
                 nullptr, multipleWindowsItemDescription()});
  if (m_context.settings && m_context.settings->displayMode() == QLatin1String("multi")) {
    addItem(menu, {"Focus Display Screenshot", "screenshotCurrentDisplay", "screenshot_current_display", "display",
                   "rectangle", false, "ScreenshotCurrentDisplayItem", QStringLiteral("Choose a display to capture")});
    addItem(menu, {"Capture All Displays", "captureAllDisplays", "capture_all_displays", "display.2", "display", false,
                   "CaptureAllDisplaysItem",
                   QStringLiteral("Captures all connected displays simultaneously as separate images")});
  }

  const bool webCapture = m_context.settings && m_context.settings->webCaptureNetworkEnabled();
  QAction* webItem = addItem(menu, {"Web Capture…", "openWebCapture", "web_capture", "globe.americas.fill", "globe",
                                    false, "QuilloraMenuWebCapture",
                                    QStringLiteral("Capture a full-page screenshot of a web page")});
  if (showMenuTooltips())
    StatusMenuItem::setToolTip(webItem, QStringLiteral("Open the Web Capture window for full-page URL screenshots"));
  webItem->setVisible(webCapture);
  QAction* newWindowItem = addItem(menu, {"New Web Capture Window…", "openNewWebCaptureWindow", "web_capture_new_window",
                                          "globe.americas.fill", "globe", false, "QuilloraMenuWebCaptureNewWindow",
                                          QStringLiteral("Opens another Web Capture or standalone capture window")});
  newWindowItem->setVisible(webCapture);
  QAction* bringItem = addItem(menu, {"Bring Capture Window to Front", "bringCaptureWindowToFront", nullptr,
                                      "macwindow.on.rectangle", nullptr, true, "BringCaptureWindowToFrontItem",
                                      QStringLiteral("Activates Quillora and brings a Web Capture window to the front")});
  refreshBringCaptureWindowItem(bringItem);
  refreshWebCaptureItems(menu);
  menu->addSeparator();

  refreshScreenshotItemsAvailability(menu);
  addRecordingSection(menu);
  addFooterSections(menu);
  hideStartItemsWhileRecording(menu);
  return menu;
}

void StatusMenuBuilder::rebuildStatusMenu(QMenu* menu) const {
  if (!menu) return;
  syncSettingsAndToolsSection(menu);
  applyPreferredImageVisibility(menu);
  refreshWebCaptureItems(menu);
  refreshScreenshotItemTooltips(menu);
  refreshMenuKeyEquivalents(menu);
  refreshRecordingStartItems(menu);
  refreshAppCoreAudioItems(menu);
  hideStartItemsWhileRecording(menu);
  refreshRecordingSection(menu);
  refreshMicrophoneItem(menu);
  refreshQuitProtectionStatusItem(menu);
}

void StatusMenuBuilder::applyPreferredImageVisibility(QMenu* menu) const {
  for (QAction* item : menu->actions()) {
    if (qobject_cast<QWidgetAction*>(item) || item->icon().isNull()) continue;
    item->setIconVisibleInMenu(true);
  }
}

void StatusMenuBuilder::refreshScreenshotItemTooltips(QMenu* menu) const {
  static const QStringList commands{QStringLiteral("screenshotFullScreen"),     QStringLiteral("screenshotSelection"),
                                    QStringLiteral("screenshotWindow"),         QStringLiteral("screenshotMultipleWindows"),
                                    QStringLiteral("screenshotCurrentDisplay"), QStringLiteral("captureAllDisplays")};
  const bool blocked = screenshotsBlockedForTooltips();
  const bool show = showMenuTooltips();
  for (QAction* item : menu->actions()) {
    const QString command = StatusMenuItem::command(item);
    if (!commands.contains(command)) continue;
    if (blocked) StatusMenuItem::setToolTip(item, QStringLiteral("Screenshots disabled during recording"));
    else if (show) StatusMenuItem::setToolTip(item, screenshotItemTooltip(command));
    else StatusMenuItem::setToolTip(item, std::nullopt);
  }
}

void StatusMenuBuilder::refreshWebCaptureItems(QMenu* menu) const {
  const bool enabled = m_context.settings && m_context.settings->webCaptureNetworkEnabled();
  const int openCount = openWebCaptureWindowCount();
  if (QAction* item = StatusMenuItem::withIdentifier(menu, kWebCaptureItem)) {
    const bool hidden = !enabled || openCount > 0;
    item->setVisible(!hidden);
    if (hidden) StatusMenuItem::clearKeyEquivalent(item);
    else applyHotkeyKeyEquivalent(QStringLiteral("web_capture"), item);
  }
  if (QAction* item = StatusMenuItem::withIdentifier(menu, kBringCaptureWindowItem)) refreshBringCaptureWindowItem(item);
  if (QAction* item = StatusMenuItem::withIdentifier(menu, kWebCaptureNewWindowItem)) {
    const auto* browsers = BrowserWindowDirectory::installed();
    const bool shown = enabled && browsers && browsers->canOpenAnotherWebCaptureWindow();
    item->setVisible(shown);
    if (shown) applyHotkeyKeyEquivalent(QStringLiteral("web_capture_new_window"), item);
    else StatusMenuItem::clearKeyEquivalent(item);
  }
}

void StatusMenuBuilder::refreshBringCaptureWindowItem(QAction* item) const {
  bool shown = false;
  if (m_context.settings && m_context.settings->webCaptureNetworkEnabled()) {
    const auto* browsers = BrowserWindowDirectory::installed();
    const int count = openWebCaptureWindowCount();
    if (count == 1) shown = !(browsers && browsers->isSoleWebCaptureWindowFrontmost());
    else shown = count >= 2;
  }
  item->setVisible(shown);
  if (shown) applyHotkeyKeyEquivalent(QStringLiteral("web_capture"), item);
  else StatusMenuItem::clearKeyEquivalent(item);
  StatusMenuItem::setToolTip(item, shown && showMenuTooltips()
                                       ? std::optional<QString>(QStringLiteral(
                                             "Activates Quillora and brings the Web Capture window to the front"))
                                       : std::nullopt);
}
