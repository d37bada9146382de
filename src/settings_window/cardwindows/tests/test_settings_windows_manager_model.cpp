// The Settings Windows list: entries from the owners' windows (visible ones only, never the
// manager's own), their order and search, and the actions that go to the owners.
#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "settings_window/cards/settings_parked_companions_store.h"
#include "settings_window/cardwindows/settings_windows_manager_model.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <memory>

using Kind = SettingsWindowsManagerKind;
using ItemID = SettingsWindowsManagerItemID;
using Entry = SettingsWindowsManagerEntry;

namespace {

Entry entry(Kind kind, const QString& title, const QString& subtitle = {}, const QString& key = {}) {
  return {{kind, key}, title, subtitle, QStringLiteral("gearshape"), 1, std::nullopt};
}

// A window of some owner with a pin flag and a record of what was asked of it.
struct FakeOwner {
  std::unique_ptr<QWindow> window = std::make_unique<QWindow>();
  std::optional<bool> pinned = false;
  QStringList calls;
  SettingsWindowSourceWindow sourceWindow(const QString& key = {}, const QString& title = {}) {
    return {key, window.get(), title, pinned,
            pinned ? std::function<void(bool)>([this](bool on) { calls << (on ? "pin" : "unpin"); pinned = on; })
                   : std::function<void(bool)>(),
            [this] { calls << "close"; window->hide(); }};
  }
};

struct StoreRig {
  NotificationCenter center;
  SettingsParkedCompanionsStore parked;
  QList<SettingsWindowSource> sources;
  SettingsWindowsManagerStore store{[this] { return sources; }, center, parked};
};

}  // namespace

class SettingsWindowsManagerModelTest : public QObject {
  Q_OBJECT
 private slots:
  void entriesSortBySectionThenTitleThenSubtitle() {
    const QList<Entry> sorted = SettingsWindowsManagerEntries::sorted({
        entry(Kind::guide, "Quit Protection", {}, "quitProtection"),
        entry(Kind::parkedCard, "file format", "Popped out · Unpinned", "fileFormat"),
        entry(Kind::slice, "File Format", "In · Unpinned", "fileFormat"),
        entry(Kind::diagnostics, "Diagnostics"),
        entry(Kind::settingsSections, "Settings Sections", "Unpinned"),
        entry(Kind::fullSettings, "Settings"),
        entry(Kind::quickActions, "diagnostics"),
    });
    QStringList order;
    for (const Entry& e : sorted) order << e.title + "|" + e.subtitle;
    // Equal titles (letter case aside) go by subtitle, then keep their order.
    QCOMPARE(order, QStringList({"Settings|", "Settings Sections|Unpinned", "File Format|In · Unpinned",
                                 "file format|Popped out · Unpinned", "Diagnostics|", "diagnostics|",
                                 "Quit Protection|"}));
    QCOMPARE(SettingsWindowsManagerSections::fromRawValue(4), std::nullopt);
    QCOMPARE(SettingsWindowsManagerSections::fromRawValue(2), SettingsWindowsManagerSection::settingsSlices);
  }

  void searchMatchesTitlesOrTheApplicationName() {
    const QList<Entry> entries{entry(Kind::fullSettings, "Settings"), entry(Kind::diagnostics, "Diagnostics", "Pinned")};
    using SettingsWindowsManagerEntries::filtered;
    QCOMPARE(filtered(entries, "zzzz", QStringLiteral("Quillora")), QList<Entry>{});
    QCOMPARE(filtered(entries, "  DIAG \n", QStringLiteral("Quillora")), QList<Entry>{entries.at(1)});
    QCOMPARE(filtered(entries, "q", QStringLiteral("Quillora")), entries);
    QCOMPARE(filtered(entries, "pinned", QStringLiteral("Quillora")), QList<Entry>{});  // subtitles are not searched
    QCOMPARE(filtered(entries, "   ", QStringLiteral("Quillora")), entries);
  }

  void onlyVisibleWindowsAreListedNeverTheManagersOwn() {
    StoreRig r;
    FakeOwner settings, launcher, manager, slice, hidden;
    settings.pinned = std::nullopt;
    launcher.pinned = true;
    for (FakeOwner* owner : {&settings, &launcher, &manager, &slice}) owner->window->show();
    r.sources = {
        {Kind::slice, [&] { return QList<SettingsWindowSourceWindow>{slice.sourceWindow("fileFormat")}; }},
        {Kind::fullSettings, [&] { return QList<SettingsWindowSourceWindow>{settings.sourceWindow()}; }},
        {Kind::settingsSections, [&] { return QList<SettingsWindowSourceWindow>{launcher.sourceWindow()}; }},
        {Kind::guide, [&] { return QList<SettingsWindowSourceWindow>{hidden.sourceWindow("quitProtection", "Quit")}; }},
        {Kind::quickActions, [&] { return QList<SettingsWindowSourceWindow>{manager.sourceWindow()}; }},
    };
    r.store.setExcludedWindow([&] { return manager.window.get(); });
    const QList<Entry> entries = r.store.collectEntries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).id, ItemID::of(Kind::fullSettings));
    QCOMPARE(entries.at(0).subtitle, QString());
    QCOMPARE(entries.at(0).isPinned, std::nullopt);
    QCOMPARE(entries.at(1).subtitle, QStringLiteral("Pinned"));
    QCOMPARE(entries.at(2).id, ItemID::slice(SettingsPopoutCardID::fileFormat));
    QCOMPARE(entries.at(2).title, QStringLiteral("File Format"));
    QCOMPARE(entries.at(2).subtitle, QStringLiteral("In · Unpinned"));
    QCOMPARE(entries.at(2).windowNumber, qint64(slice.window->winId()));
    QVERIFY(entries.at(2).windowNumber >= 1);

    // With nothing open the list is empty.
    r.sources.clear();
    QCOMPARE(r.store.collectEntries(), QList<Entry>{});
  }

  void pinAllPassesOverWindowsWithoutAPinAndCloseGoesToTheOwner() {
    StoreRig r;
    FakeOwner settings, diagnostics, audio;
    settings.pinned = std::nullopt;
    audio.pinned = true;
    for (FakeOwner* owner : {&settings, &diagnostics, &audio}) owner->window->show();
    r.sources = {
        {Kind::fullSettings, [&] { return QList<SettingsWindowSourceWindow>{settings.sourceWindow()}; }},
        {Kind::diagnostics, [&] { return QList<SettingsWindowSourceWindow>{diagnostics.sourceWindow()}; }},
        {Kind::appCoreAudioOnly, [&] { return QList<SettingsWindowSourceWindow>{audio.sourceWindow()}; }},
    };
    r.store.pinAll();
    QCOMPARE(settings.calls, QStringList());
    QCOMPARE(diagnostics.calls, QStringList({"pin"}));
    QCOMPARE(audio.calls, QStringList({"pin"}));
    r.store.close(ItemID::of(Kind::diagnostics));
    QCOMPARE(diagnostics.calls.last(), QStringLiteral("close"));
    // A window gone since the list was drawn: nothing happens to it.
    r.store.setPinned(true, ItemID::of(Kind::textToSpeech));
    r.store.bringToFront({ItemID::of(Kind::diagnostics)});
  }

  void theListFollowsTheVisibilityNotice() {
    StoreRig r;
    FakeOwner diagnostics;
    r.sources = {{Kind::diagnostics, [&] { return QList<SettingsWindowSourceWindow>{diagnostics.sourceWindow()}; }}};
    r.store.refresh();
    QVERIFY(r.store.entries().isEmpty());
    QSignalSpy changed(&r.store, &SettingsWindowsManagerStore::entriesChanged);
    diagnostics.window->show();
    r.center.post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
    r.center.post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
    QTRY_COMPARE(r.store.entries().size(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(r.store.entries().first().title, QStringLiteral("Diagnostics"));
  }
};

QUILLORA_TEST_MAIN(SettingsWindowsManagerModelTest)
#include "test_settings_windows_manager_model.moc"
