#include "platform/testing/test_registry.h"
#include "settings/ui/controls/views/quillora_file_drop_zone.h"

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

QMimeData* fileDrag(const QList<QUrl>& urls) {
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  return mime;
}

bool enterWith(QWidget* target, const QMimeData* mime) {
  QDragEnterEvent enter(target->rect().center(), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
}

}  // namespace

// The drop zone over an area with a control in it: files dragged anywhere over it are taken with
// the copy action, anything else is refused, and the control still gets its clicks.
class QuilloraFileDropZoneTest : public QObject {
  Q_OBJECT

 private slots:
  void takesLocalFilesAndLeavesClicksAlone() {
    QWidget area;
    auto* column = new QVBoxLayout(&area);
    auto* button = new QPushButton(QStringLiteral("Browse…"), &area);
    column->addWidget(button);
    area.resize(300, 200);
    area.show();
    QList<QStringList> handed;
    auto* zone = new QuilloraFileDropZone(&area, [&handed](const QStringList& paths) { handed.append(paths); });
    QSignalSpy targeted(zone, &QuilloraFileDropZone::targetedChanged);

    int clicks = 0;
    connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);

    std::unique_ptr<QMimeData> web(fileDrag({QUrl(QStringLiteral("https://example.com/a.zip"))}));
    QVERIFY(!enterWith(button, web.get()));
    QVERIFY(!zone->isTargeted());

    std::unique_ptr<QMimeData> files(
        fileDrag({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), QUrl(QStringLiteral("https://example.com/b")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"))}));
    QVERIFY(enterWith(button, files.get()));
    QVERIFY(zone->isTargeted());
    // From the control to the area around it: still hovering.
    QDragLeaveEvent leaveButton;
    QApplication::sendEvent(button, &leaveButton);
    QVERIFY(enterWith(&area, files.get()));
    QCoreApplication::processEvents();
    QVERIFY(zone->isTargeted());
    QCOMPARE(targeted.count(), 1);

    QDropEvent drop(area.rect().center(), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&area, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(handed, QList<QStringList>{(QStringList{QStringLiteral("/tmp/a.png"), QStringLiteral("/tmp/b.png")})});
    QVERIFY(!zone->isTargeted());

    // A control added later takes part; a disabled zone refuses.
    auto* later = new QPushButton(QStringLiteral("Later"), &area);
    QVERIFY(enterWith(later, files.get()));
    zone->setEnabled(false);
    QVERIFY(!zone->isTargeted());
    QVERIFY(!enterWith(later, files.get()));
  }
};

QUILLORA_TEST_MAIN(QuilloraFileDropZoneTest)
#include "test_quillora_file_drop_zone.moc"
