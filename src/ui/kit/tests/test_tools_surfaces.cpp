#include "platform/testing/test_registry.h"
#include "ui/kit/views/tools_empty_state.h"
#include "ui/kit/views/tools_hub_row.h"
#include "ui/kit/views/tools_inspector_group.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_section_header.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"
#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

QColor surfaceCentre(QWidget& widget) {
  const QImage image = widget.grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A palette colour as it shows over what lies beneath (some themes' surfaces are translucent).
QColor over(const QColor& top, const QColor& beneath) {
  const double a = top.alphaF();
  return QColor::fromRgbF(float(top.redF() * a + beneath.redF() * (1 - a)),
                          float(top.greenF() * a + beneath.greenF() * (1 - a)),
                          float(top.blueF() * a + beneath.blueF() * (1 - a)));
}

bool closeColours(const QColor& a, const QColor& b) {
  return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

}  // namespace

class ToolsSurfacesTest : public QObject {
  Q_OBJECT

 private slots:
  // The drop zone is the palette's third surface, and a theme change shows at the next paint.
  void theDropZoneSurfaceFollowsTheTheme() {
    TestScheduler scheduler;
    NotificationCenter center;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    AppSettings settings(*defaults, center, scheduler);
    QWidget window;
    window.resize(60, 40);
    ThemedRoot* root = ThemedRoot::install(&window, settings);
    const QColor beneath = surfaceCentre(window);
    ToolsSurfaceBackgroundStyle::apply(&window, ToolsSurfaceBackgroundStyle::Level::dropZone);
    QVERIFY2(closeColours(surfaceCentre(window), over(toolsPalette(&window).surface3, beneath)),
             qPrintable(surfaceCentre(window).name()));
    root->applyUITheme(QuilloraUITheme::highContrast);
    QCOMPARE(surfaceCentre(window), QVSemanticColorPalette::highContrast().surface3);
    ToolsSurfaceBackgroundStyle::apply(&window, ToolsSurfaceBackgroundStyle::Level::window);
    QCOMPARE(surfaceCentre(window), QVSemanticColorPalette::highContrast().background);
  }

  void sectionHeaderCase_data() {
    QTest::addColumn<bool>("uppercase");
    QTest::addColumn<QString>("shown");
    QTest::newRow("upper-cased") << true << "MEDIA & ARCHIVES";
    QTest::newRow("as given") << false << "Media & Archives";
  }
  void sectionHeaderCase() {
    QFETCH(bool, uppercase);
    QFETCH(QString, shown);
    ToolsSectionHeader header(QStringLiteral("Media & Archives"), uppercase);
    QCOMPARE(header.text(), shown);
    QCOMPARE(header.textFormat(), Qt::PlainText);
    QCOMPARE(header.font().weight(), QFont::DemiBold);
  }

  void hubRowsStartWithTheirStripeOrBadge() {
    ToolsHubRow plain(QStringLiteral("doc.zipper"), Qt::blue, QStringLiteral("Media Studio"),
                      QStringLiteral("Convert and archive"), QStringLiteral("chevron.right"), false);
    ToolsHubRow striped(QStringLiteral("doc.zipper"), Qt::blue, QStringLiteral("Media Studio"),
                        QStringLiteral("Convert and archive"), QStringLiteral("chevron.right"), true);
    QCOMPARE(plain.accessibleName(), QStringLiteral("Media Studio, Convert and archive"));
    plain.resize(400, 60);
    striped.resize(400, 60);
    QWidget* plainBadge = plain.findChild<QWidget*>(QStringLiteral("hubRowBadge"));
    QWidget* stripedBadge = striped.findChild<QWidget*>(QStringLiteral("hubRowBadge"));
    plain.layout()->activate();
    striped.layout()->activate();
    QCOMPARE(plainBadge->x(), 14);
    QCOMPARE(stripedBadge->x(), 14 + 3 + 14);
    // The stripe is the accent; without one the lead stays clear.
    QCOMPARE(striped.grab().toImage().pixelColor(15, 30), QColor(Qt::blue));
    QVERIFY(plain.grab().toImage().pixelColor(15, 30) != QColor(Qt::blue));

    QSignalSpy clicked(&plain, &ToolsHubRow::clicked);
    QTest::mouseClick(&plain, Qt::LeftButton, {}, QPoint(300, 30));
    QCOMPARE(clicked.count(), 1);
  }

  void emptyStateShowsAButtonOnlyWithTitleAndAction() {
    int runs = 0;
    ToolsEmptyState both(QStringLiteral("tray"), QStringLiteral("Nothing queued"), QStringLiteral("Add files."),
                         QStringLiteral("Add Files…"), [&runs] { ++runs; });
    QVERIFY(both.actionButton());
    both.actionButton()->click();
    QCOMPARE(runs, 1);
    ToolsEmptyState titleOnly(QStringLiteral("tray"), QStringLiteral("Nothing queued"), QStringLiteral("Add files."),
                              QStringLiteral("Add Files…"), {});
    QVERIFY(!titleOnly.actionButton());
    QVERIFY(titleOnly.findChildren<QPushButton*>().isEmpty());
    ToolsEmptyState actionOnly(QStringLiteral("tray"), QStringLiteral("Nothing queued"), QStringLiteral("Add files."),
                               std::nullopt, [&runs] { ++runs; });
    QVERIFY(!actionOnly.actionButton());
  }

  void inspectorGroupPanelsItsContent() {
    ToolsInspectorGroup group(QStringLiteral("Output"));
    auto* header = group.findChild<ToolsSectionHeader*>();
    QVERIFY(header);
    QCOMPARE(header->text(), QStringLiteral("Output"));  // not upper-cased
    auto* content = new QWidget;
    content->setFixedSize(100, 20);
    group.addContent(content);
    group.resize(300, 100);
    group.layout()->activate();
    group.panel()->layout()->activate();
    QCOMPARE(content->parentWidget(), group.panel());
    QCOMPARE(content->pos(), QPoint(12, 12));
    QCOMPARE(group.panel()->width(), 300);
  }
};

QUILLORA_TEST_MAIN(ToolsSurfacesTest)
#include "test_tools_surfaces.moc"
