// The Settings Sections launcher and the Settings Windows manager on a real X server: one
// launcher window and its remembered frame, its title-bar control, the hub's rows, and the
// manager's list, pinning, closing and popping parked cards in (one prompt per card, in turn).
#include "platform/testing/test_registry.h"
#include "fixtures/card_windows_rig.h"

#include "platform/foundation/window_frame_string.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cardwindows/settings_windows_manager_model.h"
#include "settings_window/cardwindows/views/settings_popout_launcher_window.h"
#include "settings_window/cardwindows/views/settings_sections_hub_view.h"
#include "settings_window/cardwindows/views/settings_undocked_card_window_controller.h"
#include "settings_window/cardwindows/views/settings_windows_manager_sources.h"
#include "settings_window/cardwindows/views/settings_windows_manager_window.h"
#include "ui/kit/views/tools_hub_row.h"
#include "ui/theme/views/archiver_compact_icon_button.h"
#include "ui/theme/views/modern_group_box.h"
#include "ui/windows/views/quillora_toolkit_window_pin_session.h"

#include "ui/controls/views/settings_text.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

namespace {

using Kind = SettingsWindowsManagerKind;
using ItemID = SettingsWindowsManagerItemID;
using C = SettingsPopoutCardID;

QString netWmState(const QWidget* window) {
  return runSessionTool(QStringLiteral("/usr/bin/xprop"),
                        {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_STATE")});
}

void xdotool(const QStringList& arguments) { runSessionTool(QStringLiteral("/usr/bin/xdotool"), arguments); }

QWidget* standIn(C id) {
  auto* box = new ModernGroupBox(SettingsPopoutCardIDs::title(id), SettingsPopoutCardIDs::symbolName(id),
                                 SettingsPopoutCardIDs::tint(id), new QLabel(QStringLiteral("Card content")));
  box->setPopoutCardID(SettingsPopoutCardIDs::rawValue(id));
  return box;
}

int launcherWindowCount() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String("SettingsPopoutLauncherWindow") && widget->isVisible()) ++count;
  return count;
}

// Card windows, their parked panels and the launcher and manager over them.
struct WindowsRig : CardWindowsRig {
  std::unique_ptr<SettingsWindowsManagerStore> store;
  QList<SettingsWindowSource> extra;
  QList<SettingsTab> openedTabs;

  explicit WindowsRig(const QVariantMap& stored = {}) : CardWindowsRig(stored) {
    for (C id : {C::fileFormat, C::displaySetup, C::cameraCapture})
      cards->registerCard(id, [id] { return standIn(id); });
    cards->environment().openSettingsWindow = [this](SettingsTab tab) { openedTabs << tab; };
    SettingsPopoutLauncherWindowController::setCardWindows(cards.get());
    SettingsWindowsManagerOwnSources::install(*cards, *parked);
    store = std::make_unique<SettingsWindowsManagerStore>(
        [this] { return SettingsWindowSources::installed() + extra; }, rig.center, SettingsParkedCompanionsStore::shared());
    SettingsWindowsManagerWindowController::setEnvironment(store.get(), parked.get(), rig.settings.get());
  }
  ~WindowsRig() {
    if (auto* manager = SettingsWindowsManagerWindowController::current()) manager->close();
    if (auto* launcher = SettingsPopoutLauncherWindowController::current()) launcher->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SettingsWindowsManagerWindowController::setEnvironment(nullptr, nullptr, nullptr);
    SettingsWindowsManagerOwnSources::uninstall();
    SettingsPopoutLauncherWindowController::setCardWindows(nullptr);
    store.reset();
  }
  SettingsPopoutLauncherWindowController* openLauncher() {
    SettingsPopoutLauncherWindowController::show();
    auto* launcher = SettingsPopoutLauncherWindowController::current();
    return launcher && QTest::qWaitForWindowExposed(launcher->window()) ? launcher : nullptr;
  }
  SettingsWindowsManagerWindowView* openManager() {
    SettingsWindowsManagerWindowController::show();
    auto* manager = SettingsWindowsManagerWindowController::current();
    if (!manager || !QTest::qWaitForWindowExposed(manager->window())) return nullptr;
    store->refresh();
    return manager->view();
  }
  SettingsUndockedCardWindowController* park(C id) {
    if (!open(id)) return nullptr;
    parked->park(id);
    SettingsUndockedCardWindowController* panel = parked->parkedController(id);
    return panel && QTest::qWaitForWindowExposed(panel->panel()) ? panel : nullptr;
  }
  QWidget* prompt() const { return prompts->isShowing() ? prompts->promptView() : nullptr; }
};

// "Section/Title|Subtitle" for every row the manager shows.
QStringList listedRows(const SettingsWindowsManagerWindowView* view) {
  QStringList rows;
  const QAbstractItemModel* model = view->list()->model();
  for (int s = 0; s < model->rowCount(); ++s) {
    const QModelIndex header = model->index(s, 0);
    for (int r = 0; r < model->rowCount(header); ++r)
      rows << header.data().toString() + "/" + model->index(r, 0, header).data().toString().replace('\n', '|');
  }
  return rows;
}

// The prompt's explanation, which names the card it asks about.
QString promptDetail(const QWidget* prompt) {
  QStringList texts;
  if (prompt)
    for (const SettingsText* text : prompt->findChildren<SettingsText*>()) texts << text->text();
  return texts.join(u'\n');
}

}  // namespace

class SettingsSectionsWindowsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void oneLauncherCentredThatRemembersItsFrame() {
    QRect resized;
    {
      WindowsRig s;
      const int posts = s.visibilityPosts;
      SettingsPopoutLauncherWindowController* launcher = s.openLauncher();
      QVERIFY(launcher);
      SettingsPopoutLauncherWindowController::show();
      QCOMPARE(SettingsPopoutLauncherWindowController::current(), launcher);
      QCOMPARE(launcherWindowCount(), 1);
      QCOMPARE(s.visibilityPosts - posts, 2);
      QCOMPARE(launcher->window()->windowTitle(), QStringLiteral("Settings Sections"));
      QCOMPARE(launcher->window()->geometry(),
               SettingsCardWindowFrames::centredOnPrimaryScreen(QSizeF(420, 360)).toRect());

      launcher->setPinned(true);
      QTRY_VERIFY_WITH_TIMEOUT(netWmState(launcher->window()).contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
      launcher->window()->setGeometry(QRect(120, 140, 520, 430));
      QTRY_COMPARE(launcher->window()->geometry(), QRect(120, 140, 520, 430));
      resized = launcher->window()->geometry();
      launcher->close();
      QTRY_VERIFY(!SettingsPopoutLauncherWindowController::current());

      launcher = s.openLauncher();
      QVERIFY(launcher);
      QCOMPARE(launcher->window()->geometry(), resized);
      QVERIFY(!launcher->session().isWindowPinned());
    }
    // Too small or not a frame at all: the default size, centred.
    for (const char* stored : {"{{100, 100}, {359, 500}}", "{{abc"}) {
      WindowsRig s({{QString::fromLatin1(SettingsPopoutLauncherWindowController::kFrameKey), QString::fromLatin1(stored)}});
      SettingsPopoutLauncherWindowController* launcher = s.openLauncher();
      QVERIFY(launcher);
      QCOMPARE(launcher->window()->geometry(),
               SettingsCardWindowFrames::centredOnPrimaryScreen(QSizeF(420, 360)).toRect());
    }
  }

  // Frameless as they are, a slice window and the launcher resize from their corners.
  void sliceWindowsAndTheLauncherGrowFromTheirCorners() {
    WindowsRig s;
    QVERIFY(s.open(C::displaySetup));
    QWidget* slice = s.cards->windowFor(SettingsPopoutCardIDs::rawValue(C::displaySetup));
    SettingsPopoutLauncherWindowController* launcher = s.openLauncher();
    QVERIFY(slice && launcher);
    for (QWidget* window : {slice, launcher->window()}) {
      window->raise();
      window->activateWindow();
      QTest::qWait(300);
      const QSize before = window->size();
      const QPoint corner = window->mapToGlobal(QPoint(window->width() - 2, window->height() - 2));
      xdotool({QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y()), QStringLiteral("mousedown"),
               QStringLiteral("1")});
      QTest::qWait(200);
      for (const QPoint step : {QPoint(20, 10), QPoint(50, 40)}) {
        xdotool({QStringLiteral("mousemove"), QString::number(corner.x() + step.x()), QString::number(corner.y() + step.y())});
        QTest::qWait(150);
      }
      xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
      QTRY_VERIFY2_WITH_TIMEOUT(window->width() >= before.width() + 40 && window->height() >= before.height() + 30,
                                qPrintable(window->objectName()), 5000);
    }
  }

  void titleBarOffersTheManagerOrTheParkedCards() {
    WindowsRig s;
    // (A first launch turns the manager on; this user turned it off.)
    s.rig.settings->setShowSettingsWindowsManagerOnSettingsSections(false);
    SettingsPopoutLauncherWindowController* launcher = s.openLauncher();
    QVERIFY(launcher);
    const auto button = [launcher](const char* name) {
      auto* found = launcher->window()->findChild<ArchiverCompactIconButton*>(QLatin1String(name));
      return found && found->isVisible() ? found : nullptr;
    };
    QTest::qWait(100);
    QVERIFY(!button("SettingsSectionsParkedCardsListButton"));
    QVERIFY(!button("SettingsSectionsSettingsWindowsManagerButton"));
    QVERIFY(s.park(C::fileFormat));
    QTRY_VERIFY(button("SettingsSectionsParkedCardsListButton"));
    QCOMPARE(button("SettingsSectionsParkedCardsListButton")->systemImage(), QStringLiteral("rectangle.stack"));
    s.parked->popIn(C::fileFormat, false);
    QTRY_VERIFY(!button("SettingsSectionsParkedCardsListButton"));

    s.rig.settings->setShowSettingsWindowsManagerOnSettingsSections(true);
    QTRY_VERIFY(button("SettingsSectionsSettingsWindowsManagerButton"));
    QTest::mouseClick(button("SettingsSectionsSettingsWindowsManagerButton"), Qt::LeftButton);
    QTRY_VERIFY(SettingsWindowsManagerWindowController::current());
  }

  void hubRowsOpenTabsAndCardsAndTheLauncherStays() {
    WindowsRig s;
    QVERIFY(s.park(C::fileFormat));
    SettingsPopoutLauncherWindowController* launcher = s.openLauncher();
    QVERIFY(launcher);
    SettingsSectionsHubView* hub = launcher->hub();
    hub->segment(SettingsSectionsHubNavigatorCategory::fullSettings)->click();
    QTRY_VERIFY(hub->findChild<ToolsHubRow*>(QStringLiteral("fullSettingsTab.recording")));
    QVERIFY(!hub->findChild<ToolsHubRow*>(QStringLiteral("fullSettingsTab.about")));
    QTest::mouseClick(hub->findChild<ToolsHubRow*>(QStringLiteral("fullSettingsTab.recording")), Qt::LeftButton);
    QCOMPARE(s.openedTabs, QList<SettingsTab>{SettingsTab::recording});

    hub->segment(SettingsSectionsHubNavigatorCategory::sectionWindows)->click();
    QTRY_VERIFY(hub->findChild<ToolsHubRow*>(QStringLiteral("sectionWindowCard.engineAndQuality")));
    QTest::mouseClick(hub->findChild<ToolsHubRow*>(QStringLiteral("sectionWindowCard.engineAndQuality")), Qt::LeftButton);
    QTRY_VERIFY(s.cards->controller(C::engineAndQuality) && s.cards->controller(C::engineAndQuality)->isVisible());

    // A parked card's row brings its panel forward; its slice window stays hidden.
    QWidget* panel = s.parked->parkedController(C::fileFormat)->panel();
    const int posts = s.visibilityPosts;
    QTest::mouseClick(hub->findChild<ToolsHubRow*>(QStringLiteral("sectionWindowCard.fileFormat")), Qt::LeftButton);
    QTRY_VERIFY(s.visibilityPosts > posts);
    QVERIFY(panel->isVisible());
    QVERIFY(!s.window(C::fileFormat)->isVisible());
    QCOMPARE(s.parked->parkedController(C::fileFormat)->panel(), panel);
    QVERIFY(launcher->window()->isVisible());

    // With no card to list the Settings Slices switch is inert and the hub shows the tabs.
    SettingsSectionsHubView empty(*s.cards, SettingsSectionsHubNavigatorCoordinator::shared(),
                                  [](const AppSettings&) { return QList<SettingsSectionsHubSection>{}; });
    QCOMPARE(SettingsSectionsHubNavigatorCoordinator::shared().selectedCategory(),
             SettingsSectionsHubNavigatorCategory::fullSettings);
    auto* inert = empty.segment(SettingsSectionsHubNavigatorCategory::sectionWindows);
    QCOMPARE(static_cast<QGraphicsOpacityEffect*>(inert->graphicsEffect())->opacity(), 0.45);
    inert->click();
    QCOMPARE(SettingsSectionsHubNavigatorCoordinator::shared().selectedCategory(),
             SettingsSectionsHubNavigatorCategory::fullSettings);
  }

  void managerListsTheSettingsWindowsButNeverItself() {
    WindowsRig s;
    SettingsWindowsManagerWindowView* view = s.openManager();
    QVERIFY(view);
    QCOMPARE(view->placeholderText(), QStringLiteral("No settings windows are open."));
    QVERIFY(!view->bringToFrontButton()->isEnabled());

    QVERIFY(s.openLauncher());
    QVERIFY(s.open(C::displaySetup));
    QVERIFY(s.park(C::fileFormat));
    SettingsWindowsManagerWindowController::current()->togglePinned();
    QTRY_COMPARE(listedRows(view), QStringList({"Settings Sections/Settings Sections|Unpinned",
                                                "Settings Slices/Display Setup|In · Unpinned",
                                                "Settings Slices/File Format|Popped out · Unpinned"}));
    QVERIFY(view->bringToFrontButton()->isEnabled());

    // Search: nothing, then everything again with the clear button; part of the app's name lists all.
    view->searchField()->setText(QStringLiteral("zzzz"));
    QCOMPARE(view->placeholderText(), QStringLiteral("No windows match your search."));
    QVERIFY(view->clearSearchButton()->isVisible());
    QTest::mouseClick(view->clearSearchButton(), Qt::LeftButton);
    QCOMPARE(listedRows(view).size(), 3);
    view->searchField()->setText(QStringLiteral("q"));
    QCOMPARE(listedRows(view).size(), 3);
    view->searchField()->clear();

    // A selected window closed behind the manager's back (asked to close through the window
    // manager): its row goes, closing does nothing.
    QWidget* slice = s.window(C::displaySetup);
    view->setSelection({ItemID::slice(C::displaySetup)});
    runSessionTool(QStringLiteral("/usr/bin/wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(slice->winId())});
    QTRY_COMPARE(listedRows(view).size(), 2);
    QVERIFY(view->selection().isEmpty());
    QVERIFY(!view->closeButton()->isEnabled());
  }

  void pinningAndTheSettingsWindowAlone() {
    WindowsRig s;
    QWidget settingsWindow;
    settingsWindow.setWindowTitle(QStringLiteral("Settings"));
    settingsWindow.resize(300, 200);
    settingsWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settingsWindow));
    s.extra = {{Kind::fullSettings, [&] {
      return QList<SettingsWindowSourceWindow>{{QString(), settingsWindow.windowHandle(), QString(), std::nullopt, {},
                                                [&] { settingsWindow.close(); }}};
    }}};
    QVERIFY(s.openLauncher());
    QWidget* slice = s.open(C::displaySetup);
    QVERIFY(slice);
    SettingsWindowsManagerWindowView* view = s.openManager();
    QVERIFY(view);
    QTRY_COMPARE(listedRows(view).size(), 3);

    view->setSelection({ItemID::slice(C::displaySetup)});
    QCOMPARE(view->pinButton()->accessibleName(), QStringLiteral("Pin selected"));
    QTest::mouseClick(view->pinButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(netWmState(slice).contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
    QTRY_COMPARE(view->pinButton()->accessibleName(), QStringLiteral("Unpin selected"));

    // Ctrl held on the pin control with mixed states pins every listed window (Alt with a click
    // is the window manager's); the tool tip says so.
    view->setSelection({ItemID::slice(C::displaySetup), ItemID::of(Kind::settingsSections)});
    QVERIFY(view->pinButton()->toolTip().contains(QStringLiteral("Ctrl-click")));
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
    QTRY_VERIFY(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    view->pinOrUnpin();
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    QVERIFY(SettingsPopoutLauncherWindowController::current()->session().isWindowPinned());
    QVERIFY(s.cards->controller(C::displaySetup)->session().isWindowPinned());

    // The settings window alone: no pin, no pop-in, "Exit"; closing it leaves the rest running.
    view->setSelection({ItemID::of(Kind::fullSettings)});
    QVERIFY(view->pinButton()->isHidden());
    QVERIFY(view->popInSelectedButton()->isHidden());
    QCOMPARE(view->closeButton()->accessibleName(), QStringLiteral("Exit"));
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!settingsWindow.isVisible());
    QTRY_COMPARE(listedRows(view).size(), 2);
    QVERIFY(SettingsWindowsManagerWindowController::current());
  }

  void selectedParkedCardsAreAskedForOneAfterAnother() {
    WindowsRig s({{"AskBeforePoppingParkedCardIn", true}});
    for (C id : {C::fileFormat, C::displaySetup, C::cameraCapture}) QVERIFY(s.park(id));
    SettingsWindowsManagerWindowView* view = s.openManager();
    QVERIFY(view);
    QTRY_COMPARE(listedRows(view).size(), 3);
    view->setSelection({ItemID::parkedCard(C::fileFormat), ItemID::parkedCard(C::displaySetup),
                        ItemID::parkedCard(C::cameraCapture)});
    QVERIFY(view->popInSelectedButton()->isEnabled());
    QTest::mouseClick(view->popInSelectedButton(), Qt::LeftButton);

    // In list order (by title): Camera Capture, Display Setup, File Format.
    const QStringList titles{SettingsPopoutCardIDs::title(C::cameraCapture), SettingsPopoutCardIDs::title(C::displaySetup),
                             SettingsPopoutCardIDs::title(C::fileFormat)};
    QTRY_VERIFY(promptDetail(s.prompt()).contains(titles.at(0)));
    QVERIFY(s.parked->isParked(C::cameraCapture));  // nothing happens before the answer
    s.prompts->confirm();
    QTRY_VERIFY(!s.parked->isParked(C::cameraCapture));
    QTRY_VERIFY(promptDetail(s.prompt()).contains(titles.at(1)));
    s.prompts->cancel();
    QTRY_VERIFY(promptDetail(s.prompt()).contains(titles.at(2)));
    QVERIFY(s.parked->isParked(C::displaySetup));
    s.prompts->confirm();
    QTRY_VERIFY(!s.parked->isParked(C::fileFormat));
    QVERIFY(!s.prompt());
    QCOMPARE(s.parked->parkedCardIDs(), QList<C>{C::displaySetup});
    QTRY_COMPARE(listedRows(view).filter(QStringLiteral("Popped out")),
                 QStringList({"Settings Slices/" + titles.at(1) + "|Popped out · Unpinned"}));
  }
};

QUILLORA_TEST_MAIN(SettingsSectionsWindowsSessionTest)
#include "test_settings_sections_windows_session.moc"
