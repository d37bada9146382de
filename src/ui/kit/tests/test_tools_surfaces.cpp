#include "platform/testing/test_registry.h"
#include "ui/kit/views/tools_empty_state.h"
#include "ui/kit/views/tools_hub_row.h"
#include "ui/kit/views/tools_inspector_group.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_label.h"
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
#include <QVBoxLayout>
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

  // A wrapped text gets the height its lines need at the width it is given, in the kit's fonts
  // as the theme sets them: the empty state's hint (centred in its panel) and a hub row's
  // subtitle (at most two lines) keep their last line's descenders.
  void wrappedTextsKeepTheirLastLine_data() {
    QTest::addColumn<bool>("hubRow");
    QTest::addColumn<int>("width");
    QTest::newRow("empty state, one line") << false << 640;
    QTest::newRow("empty state, wrapped") << false << 220;
    QTest::newRow("empty state, narrowest") << false << 120;
    QTest::newRow("hub row, wrapped") << true << 380;
  }
  void wrappedTextsKeepTheirLastLine() {
    QFETCH(bool, hubRow);
    QFETCH(int, width);
    TestScheduler scheduler;
    NotificationCenter center;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    AppSettings settings(*defaults, center, scheduler);
    QWidget window;
    ThemedRoot::install(&window, settings);
    auto* column = new QVBoxLayout(&window);
    const QString text = QStringLiteral("Batch process and archive — images, video, and ZIP, 7-Zip, and TAR");
    QWidget* content = hubRow ? static_cast<QWidget*>(new ToolsHubRow(QStringLiteral("doc.zipper"), Qt::blue,
                                                                        QStringLiteral("Media Studio"), text,
                                                                        QStringLiteral("arrow.up.right.square"), true))
                              : new ToolsEmptyState(QStringLiteral("tray"), QStringLiteral("No images queued"), text);
    column->addWidget(content);
    column->addStretch(1);
    window.resize(width, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    auto* label =
        content->findChild<ToolsLabel*>(hubRow ? QStringLiteral("hubRowSubtitle") : QStringLiteral("emptyStateBody"));
    QVERIFY(label);
    const QFontMetrics fm(label->font());
    const int lines = qRound(label->heightForWidth(label->width()) / double(fm.lineSpacing()));
    if (width < 640) QVERIFY2(lines >= 2, qPrintable(QString::number(lines)));
    const int needed = label->heightForWidth(label->width());
    QVERIFY2(label->height() >= needed,
             qPrintable(QStringLiteral("%1 lines need %2 px, have %3").arg(lines).arg(needed).arg(label->height())));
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
