// Tool-window minimum sizes and the toolkit components sheet.
#include "platform/testing/test_registry.h"

#include "ui/kit/toolkit_window_tool.h"
#include "ui/kit/views/toolkit_components_info_sheet.h"
#include "ui/kit/views/toolkit_window_sizing_bridge.h"

#include <QtTest>

class TestToolkitWindowSizing : public QObject {
  Q_OBJECT

 private slots:
  void growsOnlyWhatIsShortByMoreThanHalfAUnit_data() {
    QTest::addColumn<QSizeF>("content");
    QTest::addColumn<QSizeF>("minimum");
    QTest::addColumn<QSizeF>("expected");  // empty: no resize
    QTest::newRow("tools hub too small") << QSizeF(300, 250) << QSizeF(360, 280) << QSizeF(360, 280);
    QTest::newRow("within half a unit") << QSizeF(359.6, 279.6) << QSizeF(360, 280) << QSizeF();
    QTest::newRow("media studio short only in height") << QSizeF(700, 500) << QSizeF(640, 560) << QSizeF(700, 560);
    QTest::newRow("larger stays") << QSizeF(800, 700) << QSizeF(640, 560) << QSizeF();
  }
  void growsOnlyWhatIsShortByMoreThanHalfAUnit() {
    QFETCH(QSizeF, content);
    QFETCH(QSizeF, minimum);
    QFETCH(QSizeF, expected);
    const auto grown = ToolkitWindowSizing::grownContentSize(content, minimum);
    if (expected.isEmpty()) QVERIFY(!grown);
    else QCOMPARE(*grown, expected);
  }

  void theBridgeAppliesAtFirstShowAndWhenItsToolChanges() {
    QWidget window;
    window.resize(300, 250);
    auto* root = new QWidget(&window);
    ToolkitWindowSizingBridge* bridge = ToolkitWindowSizingBridge::install(root, ToolkitWindowTool::toolsHub);
    QCOMPARE(window.size(), QSize(300, 250));  // nothing before the window shows
    window.show();
    QCOMPARE(window.size(), QSize(360, 280));
    QCOMPARE(window.minimumSize(), QSize(360, 280));

    bridge->setTool(ToolkitWindowTool::mediaStudio);
    QCOMPARE(window.minimumSize(), QSize(640, 560));
    QCOMPARE(window.size(), QSize(640, 560));
  }

  void theSheetListsToolsOnlyWhereTheBuildOffersThem() {
    using Sheet = ToolkitComponentsInfoSheet;
    const QSet<ToolkitHostCapability> both{ToolkitHostCapability::magnifierHostUI,
                                           ToolkitHostCapability::screenReaderHostUI};
    auto ids = [](const QList<Sheet::Item>& items) {
      QStringList list;
      for (const Sheet::Item& item : items) list << item.id;
      return list;
    };
    const QList<Sheet::SectionSpec> all = Sheet::sections(both);
    QCOMPARE(all.size(), 4);
    QCOMPARE(all.last().id, QStringLiteral("toolkitTools"));
    QCOMPARE(ids(all.last().items), QStringList({"mediaStudio", "magnifier", "screenReader"}));

    const QList<Sheet::SectionSpec> noMagnifier = Sheet::sections({ToolkitHostCapability::screenReaderHostUI});
    QCOMPARE(noMagnifier.size(), 4);
    QCOMPARE(ids(noMagnifier.last().items), QStringList({"mediaStudio", "screenReader"}));
    QCOMPARE(ids(Sheet::sections({}).last().items), QStringList({"mediaStudio"}));

    // No text names another platform.
    for (const Sheet::SectionSpec& section : all)
      for (const Sheet::Item& item : section.items) QVERIFY2(!item.description.contains("mac"), qPrintable(item.id));

    Sheet sheet(both);
    QVERIFY(sheet.findChild<QWidget*>(QStringLiteral("magnifier")));
    Sheet without({ToolkitHostCapability::screenReaderHostUI});
    QVERIFY(!without.findChild<QWidget*>(QStringLiteral("magnifier")));
    QVERIFY(without.findChild<QWidget*>(QStringLiteral("screenReader")));
  }
};

QUILLORA_TEST_MAIN(TestToolkitWindowSizing)
#include "test_toolkit_window_sizing.moc"
