#include "platform/testing/test_registry.h"
#include "ui/windows/toolkit_host_capability.h"

#include <QTest>

class ToolkitHostCapabilityTest : public QObject {
  Q_OBJECT
 private slots:
  void rawValuesDecodeExactly() {
    using namespace ToolkitHostCapabilities;
    for (ToolkitHostCapability c : {ToolkitHostCapability::magnifierHostUI, ToolkitHostCapability::screenReaderHostUI}) {
      QCOMPARE(fromRawValue(rawValue(c)), std::optional(c));
      QVERIFY(isSupported(c));
    }
    QCOMPARE(rawValue(ToolkitHostCapability::screenReaderHostUI), QStringLiteral("screen_reader_host_ui"));
    for (const char* other : {"", "Magnifier_host_ui", "magnifierHostUI", "magnifier_host_ui "})
      QCOMPARE(fromRawValue(QString::fromLatin1(other)), std::nullopt);
  }
};

QUILLORA_TEST_MAIN(ToolkitHostCapabilityTest)
#include "test_toolkit_host_capability.moc"
