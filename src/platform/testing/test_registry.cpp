#include "platform/testing/test_registry.h"

#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace quillora::testing {
namespace {

struct Entry {
  std::string sourceFile;
  std::function<QObject*()> make;
};

std::map<std::string, Entry>& registry() {
  static std::map<std::string, Entry> entries;
  return entries;
}

}  // namespace

bool registerTestClass(const char* sourceFile, std::function<QObject*()> make) {
  const std::string name = QFileInfo(QString::fromLocal8Bit(sourceFile)).completeBaseName().toStdString();
  registry()[name] = Entry{sourceFile, std::move(make)};
  return true;
}

int runRegisteredTests(int argc, char** argv) {
  // In the Wayland kind of the session our windows run through XWayland, as the application's do
  // (DesktopSession::chooseToolkitPlatform).
  if (qEnvironmentVariable("QUILLORA_TEST_SESSION_KIND") == QLatin1String("wayland") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  std::vector<char*> args{argv[0]};
  std::string selected;
  int first = 1;
  if (argc > 1 && argv[1][0] != '-') {
    selected = argv[1];
    first = 2;
  }
  for (int i = first; i < argc; ++i) args.push_back(argv[i]);

  if (!selected.empty() && !registry().count(selected)) {
    std::fprintf(stderr, "no test named %s in this executable\n", selected.c_str());
    return 2;
  }
  int failures = 0;
  for (auto& [name, entry] : registry()) {
    if (!selected.empty() && name != selected) continue;
    QTest::setMainSourcePath(entry.sourceFile.c_str());
    std::unique_ptr<QObject> test(entry.make());
    failures += QTest::qExec(test.get(), int(args.size()), args.data());
  }
  return failures;
}

}  // namespace quillora::testing
