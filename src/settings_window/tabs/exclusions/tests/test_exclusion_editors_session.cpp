// The exclusion candidates, the application chooser and the Application Exclusions card window
// against the test session's window server, with desktop entries of a temporary data folder.
#include "platform/testing/test_registry.h"
#include "capture/screenshot/window_selection_eligibility.h"
#include "capture_targets/capturable_window_catalog.h"
#include "capture_targets/installed_application_index.h"
#include "capture_targets/views/application_chooser.h"
#include "platform/capture/x11_window_list.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_windows.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/tabs/exclusions/exclusion_model.h"
#include "settings_window/tabs/exclusions/views/exclusion_editors_startup.h"
#include "settings_window/tabs/exclusions/views/exclusion_list_parts.h"
#include "settings_window/tabs/exclusions/views/window_capture_exclusion_manager.h"
#include "exclusion_test_support.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

const QString kSessionHelper = QStringLiteral("org.example.Helper");

void writeSessionEntries() {
  writeExclusionTestEntry(kSessionHelper, "Type=Application\nName=Helper Tool\nExec=true\nStartupWMClass=Helper\n");
  writeExclusionTestEntry(QStringLiteral("org.example.Site"), "Type=Link\nName=Example Site\nURL=http://127.0.0.1/\n");
  writeExclusionTestEntry(QStringLiteral("org.example.Agent"), "Type=Application\nName=Agent\nExec=true\nNoDisplay=true\n");
}

QStringList availableNames(const ExclusionModel& model) {
  QStringList names;
  for (const RunningApplication& app : model.availableApps()) names << app.localizedName;
  return names;
}

ApplicationChooser* openChooser() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* chooser = qobject_cast<ApplicationChooser*>(top); chooser && chooser->isVisible()) return chooser;
  return nullptr;
}

void clickWithPointer(QWidget* widget) {
  const QPoint centre = widget->mapToGlobal(widget->rect().center());
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                   QString::number(centre.x()), QString::number(centre.y()),
                                                   QStringLiteral("click"), QStringLiteral("1")});
}

// Whether the window picker's catalogue lists the window now.
bool pickerOffers(quint32 windowID) {
  X11WindowList::invalidateRecent();
  std::optional<CapturableWindowCatalogResult> catalogue;
  CapturableWindowCatalog::load(WindowSelectionEligibility::Context::windowCapture, true, false, {},
                                [&](CapturableWindowCatalogResult r) { catalogue = std::move(r); });
  if (!QTest::qWaitFor([&] { return catalogue.has_value(); }, 10000)) return false;
  for (const CapturableWindowItem& item : catalogue->items)
    if (item.id == windowID) return true;
  return false;
}

}  // namespace

class ExclusionEditorsSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void candidatesAreTheRegularNamedApplicationsInNameOrder() {
    TestEnvironment::IsolatedHome home;
    writeSessionEntries();
    // One process per application: a process is one running application.
    TestWindows helper, zeta, skipper;
    QVERIFY(helper.start({"Work:Helper:300x200:c03030"}));
    QVERIFY(zeta.start({"Zed:zeta:300x200:3060c0"}));
    QVERIFY(skipper.start({"Quiet:Skipper:300x200:3060c0:skiptaskbar"}));
    X11WindowList::invalidateRecent();

    ExclusionModel model;
    model.loadAvailableApps();
    QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading(), 10000);
    const QStringList names = availableNames(model);
    QVERIFY2(names.contains(QStringLiteral("Helper Tool")) && names.contains(QStringLiteral("zeta")), qPrintable(names.join(", ")));
    QVERIFY(names.indexOf(QStringLiteral("Helper Tool")) < names.indexOf(QStringLiteral("zeta")));
    QVERIFY(!names.contains(QStringLiteral("Skipper")));
    QCOMPARE(AppInfo::resolve(kSessionHelper, model.availableApps()).name, QStringLiteral("Helper Tool"));
  }

  void theChooserListsApplicationsAndEscapeGivesNothing() {
    TestEnvironment::IsolatedHome home;
    writeSessionEntries();
    TestWindows windows;
    QVERIFY(windows.start({"Zed:zeta:300x200:3060c0"}));
    X11WindowList::invalidateRecent();

    std::optional<std::optional<QString>> result;
    ApplicationChooser* chooser = ApplicationChooser::present(nullptr, QStringLiteral("Select Application to Exclude"),
                                                              QString(), [&](const std::optional<QString>& id) { result = id; });
    QTRY_VERIFY_WITH_TIMEOUT(!chooser->isLoading(), 10000);
    const QStringList shown = chooser->shownBundleIDs();
    QVERIFY(shown.contains(kSessionHelper));
    QVERIFY(shown.contains(QStringLiteral("zeta")));
    QVERIFY(!shown.contains(QStringLiteral("org.example.Site")));
    QVERIFY(!shown.contains(QStringLiteral("org.example.Agent")));
    chooser->searchField()->setText(QStringLiteral("helper t"));
    QCOMPARE(chooser->shownBundleIDs(), QStringList{kSessionHelper});
    QVERIFY(!chooser->buttons()->button(QDialogButtonBox::Ok)->isEnabled());
    // A mouse click on the row, as a user picks it, enables OK.
    QListWidget* list = chooser->list();
    QTRY_VERIFY(chooser->isVisible());
    const QRect row = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QCOMPARE(chooser->selectedBundleID(), std::optional<QString>(kSessionHelper));
    QVERIFY(chooser->buttons()->button(QDialogButtonBox::Ok)->isEnabled());
    QTest::keyClick(chooser, Qt::Key_Escape);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, std::optional<QString>());
  }

  void theCardWindowAddsAnApplicationThatTheWindowPickerThenLeavesOut() {
    TestEnvironment::IsolatedHome home;
    writeSessionEntries();
    InstalledApplicationIndex::shared().refresh();
    TestWindows windows;
    QVERIFY(windows.start({"Work:Helper:300x200:c03030"}));
    X11WindowList::invalidateRecent();
    ExclusionTestRig rig;
    WindowEligibilityEnvironment environment = WindowEligibilityEnvironment::standard();
    UserDefaults* defaults = rig.defaults.get();
    environment.exclusionList = [defaults](const QString& key) { return defaults->stringArrayValue(key).value_or(QStringList{}); };
    WindowSelectionEligibility::setEnvironment(environment);

    QVERIFY(pickerOffers(windows.windows[0].id));

    SettingsCardSliceWindows cards(*rig.settings);
    ExclusionEditorsStartup::install(*rig.settings, *rig.manager, cards);
    cards.showCard(QStringLiteral("applicationExclusions"));
    QWidget* window = cards.windowFor(QStringLiteral("applicationExclusions"));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* editor = window->findChild<WindowCaptureExclusionManager*>();
    QVERIFY(editor);
    QTest::qWait(200);
    clickWithPointer(editor->addButton());
    QTRY_VERIFY_WITH_TIMEOUT(openChooser() != nullptr, 5000);
    ApplicationChooser* chooser = openChooser();
    QTRY_VERIFY_WITH_TIMEOUT(!chooser->isLoading(), 10000);
    chooser->searchField()->setText(QStringLiteral("Helper"));
    QVERIFY(chooser->selectBundleID(kSessionHelper));
    rig.clearLog();
    chooser->buttons()->button(QDialogButtonBox::Ok)->click();

    QCOMPARE(rig.stored(QStringLiteral("AllAddedApps")), QStringList{kSessionHelper});
    QCOMPARE(rig.stored(QStringLiteral("ExcludedAppsFromWindowCapture")), QStringList{kSessionHelper});
    QCOMPARE(rig.postedCount(QStringLiteral("WindowCaptureExclusionsChanged")), 1);
    QTRY_COMPARE(editor->rows().size(), 1);

    QVERIFY(!pickerOffers(windows.windows[0].id));

    WindowSelectionEligibility::setEnvironment(WindowEligibilityEnvironment::standard());
    cards.closeUndockedCardWindow(QStringLiteral("applicationExclusions"));
  }
};

QUILLORA_TEST_MAIN(ExclusionEditorsSessionTest)
#include "test_exclusion_editors_session.moc"
