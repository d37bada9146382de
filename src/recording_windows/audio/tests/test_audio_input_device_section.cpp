#include "platform/testing/test_registry.h"
#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "recording_windows/audio/audio_input_device_search.h"
#include "recording_windows/audio/per_app_audio_microphone_tags_binding.h"
#include "recording_windows/audio/views/audio_input_device_chooser_view.h"
#include "recording_windows/audio/views/audio_input_device_section.h"
#include "recording_windows/audio/views/audio_input_guide_contents.h"
#include "recording_windows/audio/views/microphone_tag_chips.h"
#include "recording_windows/audio/views/microphone_tag_sheets.h"
#include "ui/theme/views/themed_buttons.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(AudioInputDeviceHealthState)

namespace {

const QList<AudioInputDevicePickerRowModel> kSectionRows{{"a", "A mic", QStringLiteral("Microphone")},
                                                         {"b", "B monitor", std::nullopt}};

// A section over the rows with its calls counted.
struct SectionRig {
  QStringList picked;
  int refreshes = 0;
  QStringList filters;
  std::unique_ptr<AudioInputDeviceSection> section;
  SectionRig() {
    section = std::make_unique<AudioInputDeviceSection>(
        AudioInputDeviceSection::Actions{[this](const QString& id) { picked << id; }, [this] { ++refreshes; },
                                         [] { return kSectionRows; }, [this](const QString& t) { filters << t; }},
        true);
    section->setDevices(kSectionRows);
    section->setSelectedDeviceID(QStringLiteral("a"));
    section->setSelectedDeviceName(QStringLiteral("A mic"));
    section->setEmptyMessage(QStringLiteral("No audio inputs found. Press Refresh Devices."));
    section->resize(520, 120);
    section->show();
  }
};

}  // namespace

class AudioInputDeviceSectionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<UserDefaults> m_defaults = UserDefaults::makeScratch();
  NotificationCenter m_center;
  TestScheduler m_scheduler;
  std::unique_ptr<AppSettings> m_settings;

  // Eight tags, all on device "mic".
  void storeEightTags(PerAppAudioMicrophoneTagsBinding& binding) {
    binding.edit([](PerAppAudioMicrophoneTagsPayload& p) {
      for (int i = 1; i <= 8; ++i) p.addTag(QStringLiteral("Tag %1").arg(i), QColor::fromHsv(i * 40, 200, 200));
      for (const auto& tag : QList(p.definitions)) {
        p.setTagAssigned(tag.id, QStringLiteral("mic"), true);
        p.setTagAssigned(tag.id, QStringLiteral("  "), true);
      }
    });
  }

 private slots:
  void initTestCase() {
    m_settings = std::make_unique<AppSettings>(*m_defaults, m_center, m_scheduler);
    GuideWindowController::Environment environment;
    environment.defaults = m_defaults.get();
    environment.center = &m_center;
    environment.settings = m_settings.get();
    GuideWindowController::setEnvironment(environment);
    AudioInputGuideContents::registerContents();
  }
  void cleanup() {
    const auto open = GuideWindowController::openControllers();
    for (GuideWindowController* controller : open) controller->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_settings->setPerAppAudioMicrophoneTagsPayload({});
  }
  void cleanupTestCase() { GuideWindowController::resetEnvironment(); }

  void searchIgnoresCaseAndAccents_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    QTest::newRow("capitals") << "Monitor of Null Output" << "NULL OUTPUT" << true;
    QTest::newRow("accent in the query") << "Monitor of Null Output" << "null óutput" << true;
    QTest::newRow("accent in the name") << "Café Mic" << "cafe" << true;
    QTest::newRow("blank query") << "Anything" << "   " << true;
    QTest::newRow("trimmed query") << "USB Mic" << "  usb " << true;
    QTest::newRow("no match") << "Monitor of Null Output" << "webcam" << false;
  }
  void searchIgnoresCaseAndAccents() {
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(bool, matches);
    QCOMPARE(deviceNameMatchesQuery(name, query), matches);
  }

  void namesSortCaseInsensitivelyAndStably() {
    std::vector<std::pair<QString, int>> names{{"beta", 0}, {"Alpha", 1}, {"alpha", 2}, {"Gamma", 3}};
    sortByDeviceName(names, [](const auto& n) { return n.first; });
    QCOMPARE(names[0].first.toLower(), QStringLiteral("alpha"));
    QCOMPARE(names[1].first.toLower(), QStringLiteral("alpha"));
    QCOMPARE(names[2].first, QStringLiteral("beta"));
    QCOMPARE(names[3].first, QStringLiteral("Gamma"));
  }

  void eachStateShowsItsPillExplanationAndAction_data() {
    QTest::addColumn<AudioInputDeviceHealthState>("state");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<QString>("action");
    QTest::newRow("ready") << AudioInputDeviceHealthState::ready << QString() << QString() << QString();
    QTest::newRow("notSelected") << AudioInputDeviceHealthState::notSelected << "Not selected"
                                 << "Choose an audio input device for application audio capture." << QString();
    QTest::newRow("checking") << AudioInputDeviceHealthState::checking << "Checking…"
                              << "Quillora is checking this input device." << QString();
    QTest::newRow("noSignal") << AudioInputDeviceHealthState::noSignal << "No signal detected"
                              << "Quillora cannot hear input from this device. Choose another device or check that it "
                                 "is not muted."
                              << "Troubleshoot…";
    QTest::newRow("unavailable") << AudioInputDeviceHealthState::unavailable << "Device unavailable"
                                 << "This device is no longer available. Choose another input device."
                                 << "Refresh Devices";
    QTest::newRow("unknown") << AudioInputDeviceHealthState::unknown << "Unknown status"
                             << "Quillora could not confirm this device’s status." << "Troubleshoot…";
  }
  void eachStateShowsItsPillExplanationAndAction() {
    QFETCH(AudioInputDeviceHealthState, state);
    QFETCH(QString, pill);
    QFETCH(QString, explanation);
    QFETCH(QString, action);
    SectionRig rig;
    rig.section->setHealthState(state);
    QCOMPARE(rig.section->pill()->isVisible(), !pill.isEmpty());
    if (!pill.isEmpty()) QCOMPARE(rig.section->pill()->text(), pill);
    QCOMPARE(rig.section->explanationLabel()->isVisible(), !explanation.isEmpty());
    if (!explanation.isEmpty()) QCOMPARE(rig.section->explanationLabel()->text(), explanation);
    QString shown;
    if (rig.section->troubleshootButton()->isVisible()) shown = rig.section->troubleshootButton()->text();
    if (rig.section->refreshDevicesButton()->isVisible()) shown = rig.section->refreshDevicesButton()->text();
    QCOMPARE(shown, action);
    if (action == QLatin1String("Refresh Devices")) {
      rig.section->refreshDevicesButton()->click();
      QCOMPARE(rig.refreshes, 1);
    }
  }

  // "Change…" opens the popover on the owner's rows; typing reaches the owner, a pick reports the
  // row and closes the popover. Disabled, nothing reacts and the section is dimmed.
  void thePopoverChooserPicksAndCloses() {
    SectionRig rig;
    QCOMPARE(rig.section->changeButton()->accessibleName(), QStringLiteral("Change audio input device"));
    rig.section->changeButton()->click();
    AudioInputDeviceChooserView* chooser = rig.section->popoverChooser();
    QVERIFY(chooser);
    QVERIFY(chooser->window()->isVisible());
    QCOMPARE(chooser->rowButtons().size(), 2);
    QVERIFY(chooser->rowButtons()[0]->isSelectedDevice());
    QCOMPARE(chooser->rowAccessibleName(0), QStringLiteral("A mic, Microphone, selected"));
    QCOMPARE(chooser->rowAccessibleName(1), QStringLiteral("B monitor"));
    QVERIFY(!chooser->manageTagsButton());
    QVERIFY(!chooser->tagsButton(0));
    QTest::keyClicks(chooser->filterField(), QStringLiteral("mo"));
    QCOMPARE(rig.filters.last(), QStringLiteral("mo"));
    rig.section->setDevices({kSectionRows[1]});
    QCOMPARE(chooser->rowButtons().size(), 1);
    rig.section->setDevices({});
    QVERIFY(!chooser->emptyLabel()->isHidden());
    QCOMPARE(chooser->emptyLabel()->text(), QStringLiteral("No audio inputs found. Press Refresh Devices."));
    chooser->refreshButton()->click();
    QCOMPARE(rig.refreshes, 1);
    rig.section->setDevices(kSectionRows);
    chooser->rowButtons()[1]->click();
    QCOMPARE(rig.picked, QStringList{"b"});
    QTRY_VERIFY(!rig.section->isDeviceChooserShown());

    rig.section->setInteractionDisabled(true);
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(rig.section->graphicsEffect());
    QVERIFY(dim);
    QCOMPARE(dim->opacity(), 0.75);
    rig.section->changeDevice();
    QVERIFY(!rig.section->isDeviceChooserShown());
    rig.section->setHealthState(AudioInputDeviceHealthState::unavailable);
    QVERIFY(!rig.section->refreshDevicesButton()->isEnabled());
    rig.section->setInteractionDisabled(false);
    QVERIFY(!rig.section->graphicsEffect());
  }

  // Six chips and "+2" beside the trimmed selection; three and "+5" in a chooser row; none for an
  // identifier of spaces or without the binding.
  void tagChipsFollowTheStoredTags() {
    PerAppAudioMicrophoneTagsBinding binding(*m_settings);
    storeEightTags(binding);
    SectionRig rig;
    rig.section->setDevices({{"mic", "Mic", std::nullopt}});
    rig.section->setSelectedDeviceID(QStringLiteral(" mic "));
    QVERIFY(rig.section->chips()->isHidden());
    rig.section->setMicrophoneTagsBinding(&binding);
    QVERIFY(!rig.section->chips()->isHidden());
    QCOMPARE(rig.section->chips()->capsules().size(), 6);
    QCOMPARE(rig.section->chips()->overflowText(), QStringLiteral("+2"));
    rig.section->setSelectedDeviceID(QStringLiteral("  "));
    QVERIFY(rig.section->chips()->isHidden());

    rig.section->setSelectedDeviceID(QStringLiteral("mic"));
    rig.section->changeDevice();
    AudioInputDeviceChooserView* chooser = rig.section->popoverChooser();
    QVERIFY(chooser && chooser->rowButtons()[0]->chips());
    QCOMPARE(chooser->rowButtons()[0]->chips()->capsules().size(), 3);
    QCOMPARE(chooser->rowButtons()[0]->chips()->overflowText(), QStringLiteral("+5"));
    QVERIFY(chooser->rowAccessibleName(0).startsWith(QStringLiteral("Mic, selected, tags: Tag 1, Tag 2, ")));
    QVERIFY(chooser->manageTagsButton());
    QCOMPARE(chooser->tagsButton(0)->accessibleName(), QStringLiteral("Edit tags for Mic"));

    // Deleting a tag elsewhere redraws the chips here.
    binding.edit([](PerAppAudioMicrophoneTagsPayload& p) { p.deleteTag(p.definitions[0].id); });
    QCOMPARE(rig.section->chips()->capsules().size(), 6);
    QCOMPARE(rig.section->chips()->overflowText(), QStringLiteral("+1"));
    QTRY_COMPARE(rig.section->popoverChooser()->rowButtons()[0]->chips()->overflowText(), QStringLiteral("+4"));

    PerAppAudioMicrophoneTagChipStrip strip;
    strip.setTags(binding.payload().tags(QStringLiteral("mic")).mid(0, 3), 3);
    QCOMPARE(strip.capsules().size(), 3);
    QCOMPARE(strip.overflowText(), QString());
  }

  // The tag windows: "Manage tags…" and "Tags…" open them; a tag made in the library appears in
  // the device's assignment window, and switching it there stores it for that device.
  void theTagWindowsEditTheStoredTags() {
    PerAppAudioMicrophoneTagsBinding binding(*m_settings);
    SectionRig rig;
    rig.section->setMicrophoneTagsBinding(&binding);
    rig.section->changeDevice();
    AudioInputDeviceChooserView* chooser = rig.section->popoverChooser();
    QVERIFY(chooser);
    chooser->manageTagsButton()->click();
    GuideWindowController* libraryWindow = GuideWindowController::openControllers().value(GuideWindowID::perAppMicTagLibrary);
    QVERIFY(libraryWindow);
    auto* library = libraryWindow->window()->findChild<PerAppAudioMicrophoneTagLibrarySheet*>();
    QVERIFY(library);
    QVERIFY(!library->emptyLabel()->isHidden());
    QVERIFY(!library->addButton()->isEnabled());
    library->nameField()->setText(QStringLiteral("   "));
    QVERIFY(!library->addButton()->isEnabled());
    QTest::keyClick(library->nameField(), Qt::Key_Return);
    QVERIFY(binding.payload().definitions.isEmpty());
    library->setNewTagColor(QColor(255, 0, 0, 128));
    library->nameField()->setText(QStringLiteral("  Built-in  "));
    QTest::keyClick(library->nameField(), Qt::Key_Return);
    QCOMPARE(binding.payload().definitions.size(), 1);
    QCOMPARE(binding.payload().definitions[0].title, QStringLiteral("Built-in"));
    const PerAppAudioMicrophoneTagColorComponents stored = binding.payload().definitions[0].color;
    QVERIFY(stored.r == 1 && stored.g == 0 && stored.b == 0 && std::abs(stored.a - 128 / 255.0) < 1e-4);
    QVERIFY(library->nameField()->text().isEmpty());
    QCOMPARE(library->newTagColor(), QColor(255, 0, 0, 128));
    library->nameField()->setText(QStringLiteral("Virtual"));
    library->addButton()->click();
    QTRY_COMPARE(library->tagList()->count(), 2);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!rig.section->isDeviceChooserShown()) rig.section->changeDevice();
    QTRY_VERIFY(rig.section->popoverChooser()->tagsButton(1));
    rig.section->popoverChooser()->tagsButton(1)->click();
    GuideWindowController* assignWindow = GuideWindowController::openControllers().value(GuideWindowID::perAppMicTagAssignment);
    QVERIFY(assignWindow);
    auto* assign = assignWindow->window()->findChild<PerAppAudioMicrophoneDeviceTagAssignmentSheet*>();
    QVERIFY(assign);
    QCOMPARE(assign->titleLabel()->text(), QStringLiteral("Tags for “B monitor”"));
    QCOMPARE(assign->tagList()->count(), 2);
    assign->toggle(1)->click();
    assign->toggle(0)->click();
    const QString builtIn = binding.payload().definitions[0].id;
    const QString virt = binding.payload().definitions[1].id;
    QCOMPARE(binding.payload().deviceTagIDs.value(QStringLiteral("b")), (QStringList{virt, builtIn}));
    // Opening a window may have closed the popover; opened again it shows the new tags.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!rig.section->isDeviceChooserShown()) rig.section->changeDevice();
    QTRY_VERIFY(rig.section->popoverChooser()->rowButtons()[1]->chips());
    QCOMPARE(rig.section->popoverChooser()->rowButtons()[1]->chips()->capsules().size(), 2);

    // Deleting in the library takes the tag off the device and out of the assignment window.
    QTRY_VERIFY(library->deleteButton(0));
    library->deleteButton(0)->click();
    QCOMPARE(binding.payload().deviceTagIDs.value(QStringLiteral("b")), QStringList{virt});
    QTRY_COMPARE(assign->tagList()->count(), 1);
  }

  // In a guide window the chooser stays open after a pick and moves its check mark; the
  // troubleshooting window's "Change Device" closes it before the chooser shows.
  void guideWindowChooserAndTroubleshooting() {
    SectionRig rig;
    rig.section->setUseGuideWindowForChooser(true);
    rig.section->changeDevice();
    GuideWindowController* window = GuideWindowController::openControllers().value(GuideWindowID::audioDeviceChooser);
    QVERIFY(window);
    auto* chooser = window->window()->findChild<AudioInputDeviceChooserView*>();
    QVERIFY(chooser);
    QCOMPARE(chooser->rowButtons().size(), 2);
    chooser->rowButtons()[1]->click();
    QCOMPARE(rig.picked, QStringList{"b"});
    QTRY_VERIFY(chooser->rowButtons().size() == 2 && chooser->rowButtons()[1]->isSelectedDevice());
    QVERIFY(GuideWindowController::openControllers().contains(GuideWindowID::audioDeviceChooser));
    // Typing there narrows the window's own copy.
    QTest::keyClicks(chooser->filterField(), QStringLiteral("monitor"));
    QTRY_COMPARE(chooser->rowButtons().size(), 1);
    QVERIFY(rig.filters.isEmpty());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    rig.section->setUseGuideWindowForChooser(false);
    rig.section->setHealthState(AudioInputDeviceHealthState::noSignal);
    rig.section->troubleshootButton()->click();
    GuideWindowController* help = GuideWindowController::openControllers().value(GuideWindowID::audioTroubleshooting);
    QVERIFY(help);
    auto* view = help->window()->findChild<AudioInputTroubleshootingView*>();
    QVERIFY(view);
    view->refreshButton()->click();
    QCOMPARE(rig.refreshes, 1);
    QVERIFY(GuideWindowController::openControllers().contains(GuideWindowID::audioTroubleshooting));
    view->changeButton()->click();
    QTRY_VERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::audioTroubleshooting));
    QVERIFY(rig.section->isDeviceChooserShown());
  }
};

QUILLORA_TEST_MAIN(AudioInputDeviceSectionTest)
#include "test_audio_input_device_section.moc"
