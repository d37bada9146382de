// Once started, the executable gives back the pages of its relocation table, and everything the
// loader fixed up from it goes on working: virtual calls, exceptions, signals, libraries loaded
// afterwards.
#include "platform/testing/test_registry.h"

#include "platform/lazy/applied_relocations.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>
#include <dlfcn.h>

#include <array>
#include <memory>
#include <utility>
#include <stdexcept>

namespace {

// Resident kilobytes of the executable's read-only mappings, as the kernel counts them.
qint64 executableReadOnlyKiB() {
  const QByteArray self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toUtf8();
  QFile smaps(QStringLiteral("/proc/self/smaps"));
  if (!smaps.open(QIODevice::ReadOnly)) return -1;
  static const QRegularExpression mapping(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ "));
  qint64 total = 0;
  bool counted = false;
  for (const QByteArray& line : smaps.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (mapping.match(QString::fromLatin1(line)).hasMatch())
      counted = fields.size() >= 6 && fields.at(1) == "r--p" && fields.at(5) == self;
    else if (counted && line.startsWith("Rss:"))
      total += fields.value(1).toLongLong();
  }
  return total;
}

// Each address in this table is a relocation the loader applies at start: enough of them that the
// test program's own table spans several pages, as the application's does.
constexpr int kEntries = 2048;
int values[kEntries];
template <std::size_t... I>
constexpr std::array<int*, sizeof...(I)> addressesOf(std::index_sequence<I...>) {
  return {&values[I]...};
}
constinit const std::array<int*, kEntries> addresses = addressesOf(std::make_index_sequence<kEntries>());

struct Shape {
  virtual ~Shape() = default;
  virtual int corners() const { return 0; }
};
struct Square : Shape {
  int corners() const override { return 4; }
};

class Emitter : public QObject {
  Q_OBJECT
 signals:
  void said(const QString& text);
};

}  // namespace

class AppliedRelocationsTest : public QObject {
  Q_OBJECT
 private slots:
  void theTableIsGivenBackAndWhatItFixedUpStillWorks() {
    const qint64 before = executableReadOnlyKiB();
    const std::size_t released = releaseAppliedRelocations();
    const qint64 after = executableReadOnlyKiB();
    QVERIFY2(released >= 4096, qPrintable(QStringLiteral("released %1 bytes").arg(released)));
    QVERIFY2(before - after >= qint64(released / 1024),
             qPrintable(QStringLiteral("resident %1 KiB before, %2 KiB after, %3 bytes released")
                            .arg(before)
                            .arg(after)
                            .arg(released)));

    // Everything below goes through pointers the table fixed up, or through the loader afterwards.
    for (int i = 0; i < kEntries; ++i) values[i] = i;
    for (int i = 0; i < kEntries; ++i) QCOMPARE(*addresses[i], i);
    std::unique_ptr<Shape> shape = std::make_unique<Square>();
    QCOMPARE(shape->corners(), 4);
    QCOMPARE(dynamic_cast<Square*>(shape.get()) != nullptr, true);
    bool caught = false;
    try {
      throw std::runtime_error("through");
    } catch (const std::exception& error) {
      caught = QByteArray(error.what()) == "through";
    }
    QVERIFY(caught);
    Emitter emitter;
    QString heard;
    connect(&emitter, &Emitter::said, this, [&heard](const QString& text) { heard = text; });
    emit emitter.said(QStringLiteral("hello"));
    QCOMPARE(heard, QStringLiteral("hello"));
    void* library = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    auto version = reinterpret_cast<const char* (*)()>(dlsym(library, "zlibVersion"));
    QVERIFY(version);
    QVERIFY(QByteArray(version()).startsWith('1'));
    dlclose(library);

    // Asked again, it finds nothing more to give and nothing breaks.
    releaseAppliedRelocations();
    QCOMPARE(shape->corners(), 4);
  }
};

QUILLORA_TEST_MAIN(AppliedRelocationsTest)
#include "test_applied_relocations.moc"
