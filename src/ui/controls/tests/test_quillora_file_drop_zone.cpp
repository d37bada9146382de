#include "platform/testing/test_registry.h"
#include "ui/controls/views/quillora_file_drop_zone.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>
#include <QtTest>

namespace {

std::unique_ptr<QMimeData> dragOf(const QList<QUrl>& urls, const std::optional<QString>& text = std::nullopt) {
  auto mime = std::make_unique<QMimeData>();
  if (!urls.isEmpty()) mime->setUrls(urls);
  if (text) mime->setText(*text);
  return mime;
}

bool enterWith(QWidget* target, const QMimeData* mime) {
  QDragEnterEvent enter(target->rect().center(), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
}

bool dropOn(QWidget* target, const QMimeData* mime) {
  QDropEvent drop(QPointF(target->rect().center()), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

QUrl localFileURL(const char* path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); }

}  // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

// The drop zone over an area with a control in it: which URLs a drop hands over, the hover flag
// around it, and who gets the clicks.
class QuilloraFileDropZoneTest : public QObject {
  Q_OBJECT

 private slots:
  void sourcesInOrder_data() {
    QTest::addColumn<QList<QUrl>>("listed");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<QList<QUrl>>("expected");
    const QUrl web(QStringLiteral("https://example.com/a.zip"));
    QTest::newRow("three files in order")
        << QList<QUrl>{localFileURL("/tmp/c.png"), localFileURL("/tmp/a.png"), localFileURL("/tmp/b.png")} << std::optional<QString>()
        << QList<QUrl>{localFileURL("/tmp/c.png"), localFileURL("/tmp/a.png"), localFileURL("/tmp/b.png")};
    QTest::newRow("files win over the rest of the list")
        << QList<QUrl>{web, localFileURL("/tmp/a.png")} << std::optional<QString>(QStringLiteral("https://other.example"))
        << QList<QUrl>{localFileURL("/tmp/a.png")};
    QTest::newRow("one file URL as text") << QList<QUrl>{} << std::optional<QString>(QStringLiteral("file:///tmp/one.png"))
                                          << QList<QUrl>{localFileURL("/tmp/one.png")};
    QTest::newRow("text that is no URL: the list next") << QList<QUrl>{web} << std::optional<QString>(QStringLiteral("hello"))
                                                        << QList<QUrl>{web};
    QTest::newRow("nothing usable") << QList<QUrl>{} << std::optional<QString>(QStringLiteral("just words"))
                                    << QList<QUrl>{};
  }
  void sourcesInOrder() {
    QFETCH(QList<QUrl>, listed);
    QFETCH(std::optional<QString>, text);
    QFETCH(QList<QUrl>, expected);
    const auto mime = dragOf(listed, text);
    QCOMPARE(QuilloraFileDropZone::fileURLs(mime.get()), expected);
  }

  void dropsAndHoverWithClickThrough() {
    QWidget area;
    auto* column = new QVBoxLayout(&area);
    auto* button = new QPushButton(QStringLiteral("Browse…"), &area);
    column->addWidget(button);
    area.resize(300, 200);
    area.show();
    QuilloraFileDropZone* zone = nullptr;
    QList<QList<QUrl>> handed;
    QList<bool> targetedWhenHanded;
    zone = new QuilloraFileDropZone(&area, [&](const QList<QUrl>& urls) {
      handed.append(urls);
      targetedWhenHanded.append(zone->isTargeted());
    });
    QVERIFY(zone->allowsClickThrough());
    QVERIFY(!zone->overlay());
    QSignalSpy targeted(zone, &QuilloraFileDropZone::targetedChanged);

    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);

    // A drag of neither URLs nor text is refused.
    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("png"));
    QVERIFY(!enterWith(button, &image));
    QVERIFY(!zone->isTargeted());

    const auto files = dragOf({localFileURL("/tmp/a.png"), localFileURL("/tmp/b.png"), localFileURL("/tmp/c.png")});
    QVERIFY(enterWith(button, files.get()));
    QVERIFY(zone->isTargeted());
    // From the control to the area around it: still hovering.
    QDragLeaveEvent leaveButton;
    QApplication::sendEvent(button, &leaveButton);
    QVERIFY(enterWith(&area, files.get()));
    QCoreApplication::processEvents();
    QVERIFY(zone->isTargeted());
    QCOMPARE(targeted.count(), 1);
    QVERIFY(dropOn(&area, files.get()));
    QCOMPARE(handed, (QList<QList<QUrl>>{{localFileURL("/tmp/a.png"), localFileURL("/tmp/b.png"), localFileURL("/tmp/c.png")}}));
    QCOMPARE(targetedWhenHanded, QList<bool>{false});

    // Leaving without a drop ends the hover.
    QVERIFY(enterWith(button, files.get()));
    QDragLeaveEvent leave;
    QApplication::sendEvent(button, &leave);
    QTRY_VERIFY(!zone->isTargeted());

    // Text that is no URL is taken while hovering, but the drop hands over nothing and is refused.
    const auto words = dragOf({}, QStringLiteral("just words"));
    QVERIFY(enterWith(button, words.get()));
    QVERIFY(!dropOn(button, words.get()));
    QCOMPARE(handed.last(), QList<QUrl>{});
    QVERIFY(!zone->isTargeted());

    // A control added later takes part; a disabled zone refuses.
    auto* later = new QPushButton(QStringLiteral("Later"), &area);
    QVERIFY(enterWith(later, files.get()));
    zone->setEnabled(false);
    QVERIFY(!zone->isTargeted());
    QVERIFY(!enterWith(later, files.get()));
  }

  // Without click-through the zone is an overlay over the whole area that takes the clicks too.
  void overlayTakesClicksAndDrops() {
    QWidget area;
    auto* column = new QVBoxLayout(&area);
    auto* button = new QPushButton(QStringLiteral("Beneath"), &area);
    column->addWidget(button);
    area.resize(300, 200);
    QList<QUrl> handed;
    auto* zone = new QuilloraFileDropZone(&area, [&handed](const QList<QUrl>& urls) { handed = urls; }, false);
    area.show();
    QWidget* overlay = zone->overlay();
    QVERIFY(overlay);
    area.resize(320, 240);
    QCOMPARE(overlay->geometry(), area.rect());
    QCOMPARE(area.childAt(button->geometry().center()), overlay);

    const auto one = dragOf({}, QStringLiteral("file:///tmp/one.png"));
    QVERIFY(enterWith(overlay, one.get()));
    QVERIFY(zone->isTargeted());
    QVERIFY(dropOn(overlay, one.get()));
    QCOMPARE(handed, QList<QUrl>{localFileURL("/tmp/one.png")});
    QVERIFY(!zone->isTargeted());
  }
};

QUILLORA_TEST_MAIN(QuilloraFileDropZoneTest)
#include "test_quillora_file_drop_zone.moc"
