#pragma once

#include "archiver/engine/archive_history_manager.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/seven_zip_locator.h"
#include "archiver/interface/archiver_store.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/recording_file_chooser.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

// One archiver store on a private home (7-Zip, recorded feedback, test clock) and a shown,
// active window to put its views in.
struct ArchiverViewRig {
  ArchiverViewRig() {
    QDir().mkpath(home.filePath(QStringLiteral("Downloads")));
    defaults = UserDefaults::makeScratch();
    SevenZipLocatorPlaces places;
    places.homeFolder = home.path();
    places.loginShell = QStringLiteral("/bin/false");
    locator = std::make_unique<SevenZipLocator>(places);
    locator->setCustomPath(QStringLiteral("/usr/bin/7zz"));
    ArchiverCoordinator::Collaborators engine;
    engine.locator = locator.get();
    coordinator = std::make_unique<ArchiverCoordinator>(engine);
    history = std::make_unique<ArchiveHistoryManager>(home.filePath(QStringLiteral("archiver-history.json")));
    ArchiverStore::Collaborators parts;
    parts.defaults = defaults.get();
    parts.coordinator = coordinator.get();
    parts.scheduler = &clock;
    parts.history = history.get();
    parts.reveal = [](const QList<QUrl>&) {};
    parts.playCompletionSound = [] {};
    store = std::make_unique<ArchiverStore>(parts);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
  }
  // Puts the view in the window and shows it active.
  template <class View>
  View* show(View* view) {
    window.layout()->addWidget(view);
    window.resize(720, 640);
    window.show();
    view->show();
    QApplication::setActiveWindow(&window);
    return view;
  }
  QString file(const QString& relative, const QByteArray& bytes = "x") const {
    const QString path = home.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return path;
  }

  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<SevenZipLocator> locator;
  std::unique_ptr<ArchiverCoordinator> coordinator;
  std::unique_ptr<ArchiveHistoryManager> history;
  TestScheduler clock;
  RecordingAlertPresenter alerts;
  RecordingFileChooser chooser;
  std::unique_ptr<ArchiverStore> store;
  QWidget window;  // after the store: goes first, with the views that refer to it
};
