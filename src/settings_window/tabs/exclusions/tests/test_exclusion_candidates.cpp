// The candidates of the exclusion lists, the naming of identifiers and the one order of lists.
#include "platform/testing/test_registry.h"
#include "capture_targets/app_info.h"
#include "capture_targets/installed_application_index.h"
#include "capture_targets/views/application_chooser.h"
#include "platform/testing/test_environment.h"
#include "settings_window/tabs/exclusions/exclusion_model.h"
#include "exclusion_test_support.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

RunningApplication candidateApp(const QString& id, const QString& name,
                                RunningApplication::ActivationPolicy policy = RunningApplication::ActivationPolicy::regular) {
  RunningApplication app;
  app.processIdentifier = 100;
  if (!id.isNull()) app.bundleIdentifier = id;
  app.localizedName = name;
  app.activationPolicy = policy;
  return app;
}

QStringList namesOf(const QList<RunningApplication>& apps) {
  QStringList names;
  for (const RunningApplication& app : apps) names << app.localizedName;
  return names;
}

QStringList appInfoNames(const QList<AppInfo>& apps) {
  QStringList names;
  for (const AppInfo& app : apps) names << app.name + QLatin1Char('/') + app.bundleID;
  return names;
}

}  // namespace

class ExclusionCandidatesTest : public QObject {
  Q_OBJECT

 private slots:
  void candidatesKeepRegularNamedNonSystemApplicationsInNameOrder() {
    using Policy = RunningApplication::ActivationPolicy;
    const QList<RunningApplication> running{
        candidateApp(QStringLiteral("zeta"), QStringLiteral("zeta")),
        candidateApp(QString(), QStringLiteral("No Id")),
        candidateApp(QStringLiteral(""), QStringLiteral("Empty Id")),
        candidateApp(QStringLiteral("org.example.Tray"), QStringLiteral("Tray Only"), Policy::accessory),
        candidateApp(QStringLiteral("org.example.Daemon"), QStringLiteral("Daemon"), Policy::prohibited),
        candidateApp(QStringLiteral("org.example.Nameless"), QString()),
        candidateApp(QStringLiteral("org.freedesktop.Portal"), QStringLiteral("Portal")),
        candidateApp(QStringLiteral("org.example.Helper"), QStringLiteral("Helper Tool")),
        candidateApp(QStringLiteral("org.example.Second"), QStringLiteral("helper tool")),
        candidateApp(QStringLiteral("quillora"), QStringLiteral("Quillora")),
    };
    const auto isSystem = [](const QString& id) { return id == QLatin1String("org.freedesktop.Portal"); };
    // Equal names without regard to case keep the order they came in; our own application stays.
    QCOMPARE(namesOf(ExclusionModel::candidates(running, isSystem)),
             (QStringList{QStringLiteral("Helper Tool"), QStringLiteral("helper tool"), QStringLiteral("Quillora"),
                          QStringLiteral("zeta")}));
  }

  void aLoadReplacesTheListOnceAndTheLatestLoadWins() {
    int reads = 0;
    ExclusionModel model(
        [&reads] {
          ++reads;
          return QList<RunningApplication>{candidateApp(QStringLiteral("b"), QStringLiteral("Bravo")),
                                           candidateApp(QStringLiteral("a"), QStringLiteral("Alpha"))};
        },
        {});
    QVERIFY(model.availableApps().isEmpty());  // a new model has loaded nothing
    QSignalSpy changed(&model, &ExclusionModel::availableAppsChanged);
    model.loadAvailableApps();
    model.loadAvailableApps();
    QTRY_VERIFY(!model.isLoading());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(namesOf(model.availableApps()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
    model.loadAvailableApps();  // unchanged content still announces
    QTRY_COMPARE(changed.count(), 2);
  }

  void resolveNamesRunningThenInstalledThenByIdentifier() {
    TestEnvironment::IsolatedHome home;
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const QString iconPath = home.filePath(QStringLiteral("helper.png"));
    QVERIFY(icon.save(iconPath));
    writeExclusionTestEntry(QStringLiteral("org.example.Helper"),
                            "Type=Application\nName=Helper Tool\nName[de]=Helferlein\nIcon=" + iconPath.toUtf8() + "\n");
    writeExclusionTestEntry(QStringLiteral("org.example.Empty"), "Type=Application\nName=\n");
    writeExclusionTestEntry(QStringLiteral("org.example.Gone"), "Type=Application\nName=Gone\nHidden=true\n");
    InstalledApplicationIndex::shared().refresh();

    const QList<RunningApplication> running{candidateApp(QStringLiteral("org.example.Helper"), QStringLiteral("Helper (running)")),
                                            candidateApp(QStringLiteral("org.example.Helper"), QStringLiteral("Second instance"))};
    QCOMPARE(AppInfo::resolve(QStringLiteral("org.example.Helper"), running).name, QStringLiteral("Helper (running)"));

    const AppInfo installed = AppInfo::resolve(QStringLiteral("org.example.Helper"), {});
    QCOMPARE(installed.name, QStringLiteral("Helper Tool"));
    QVERIFY(!installed.icon.isNull());
    const std::optional<DesktopEntry> entry = InstalledApplicationIndex::shared().entry(QStringLiteral("org.example.Helper"));
    QVERIFY(entry);
    QCOMPARE(entry->displayName(QStringLiteral("de_AT.UTF-8")), QStringLiteral("Helferlein"));
    QCOMPARE(entry->displayName(QStringLiteral("fr_FR")), QStringLiteral("Helper Tool"));

    // An empty name is taken as it stands; a hidden entry and an unknown id are named by the id.
    QCOMPARE(AppInfo::resolve(QStringLiteral("org.example.Empty"), {}).name, QString(""));
    for (const char* unknown : {"org.example.Gone", "org.gone.App"}) {
      const AppInfo record = AppInfo::resolve(QString::fromLatin1(unknown), {});
      QCOMPARE(record.name, QString::fromLatin1(unknown));
      QVERIFY(record.icon.isNull());
    }
  }

  void sortByNameIsStableAndIgnoresCaseButNotAccents() {
    QList<AppInfo> apps{{QStringLiteral("2"), QStringLiteral("Zed"), {}},
                        {QStringLiteral("3"), QStringLiteral("ALPHA"), {}},
                        {QStringLiteral("4"), QStringLiteral("alpha"), {}},
                        {QStringLiteral("5"), QStringLiteral("beta"), {}}};
    AppInfo::sortByName(apps);
    QCOMPARE(appInfoNames(apps), (QStringList{QStringLiteral("ALPHA/3"), QStringLiteral("alpha/4"), QStringLiteral("beta/5"),
                                              QStringLiteral("Zed/2")}));
    // Where a letter with a diacritic sorts depends on the locale; it never equals the plain one.
    const AppInfo accented{QStringLiteral("1"), QStringLiteral("éclair"), {}};
    const AppInfo plain{QStringLiteral("6"), QStringLiteral("eclair"), {}};
    QVERIFY(AppInfo::isOrderedBefore(accented, plain) != AppInfo::isOrderedBefore(plain, accented));
    QList<AppInfo> none;
    AppInfo::sortByName(none);
    QVERIFY(none.isEmpty());
  }

  void theChooserOffersInstalledApplicationsOnly() {
    QList<DesktopEntry> entries;
    const auto entry = [](const QString& id, const QString& type, bool noDisplay) {
      DesktopEntry e;
      e.id = id;
      e.name = id.toUpper();
      e.type = type;
      e.noDisplay = noDisplay;
      return e;
    };
    entries << entry(QStringLiteral("app"), QStringLiteral("Application"), false)
            << entry(QStringLiteral("link"), QStringLiteral("Link"), false)
            << entry(QStringLiteral("agent"), QStringLiteral("Application"), true);
    QStringList ids;
    for (const ApplicationChooser::Candidate& app : ApplicationChooser::installedCandidates(entries)) ids << app.bundleID;
    QCOMPARE(ids, QStringList{QStringLiteral("app")});
  }
};

QUILLORA_TEST_MAIN(ExclusionCandidatesTest)
#include "test_exclusion_candidates.moc"
