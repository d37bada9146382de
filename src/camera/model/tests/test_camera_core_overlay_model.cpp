#include "platform/testing/test_registry.h"
#include "camera/model/camera_core_overlay_file_policy.h"
#include "camera/model/camera_core_overlay_payload.h"
#include "camera/model/camera_core_overlay_rotation.h"
#include "camera/model/camera_core_video_loupe.h"
#include "settings/store/camera_core_overlay_documents.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {

QString overlayModelFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(bytes);
  return path;
}

bool overlayModelNear(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9; }

}  // namespace

// The pure pieces of the overlay documents: stored slots, file policy, placement, orientation
// and the loupe's geometry.
class CameraCoreOverlayModelTest : public QObject {
  Q_OBJECT

 private slots:
  void storedSlotsAreNormalisedAndStrictlyRead() {
    namespace Docs = CameraCoreOverlayDocuments;
    const QByteArray json =
        R"([{"displayName":"a.png","sizePercent":0.05,"normalizedX":0.1,"normalizedY":0.2,"rotationDegrees":-90,"flipHorizontal":false,"bookmarkData":"AAEC"},
            {"displayName":"","sizePercent":1.2,"normalizedX":0,"normalizedY":0,"rotationDegrees":720,"flipHorizontal":true}])";
    const auto decoded = Docs::decode(json);
    QVERIFY(decoded);
    const auto normal = Docs::normalizedSlots(*decoded);
    QCOMPARE(normal.size(), 3);
    QCOMPARE(normal[0].sizePercent, 0.15);
    QCOMPARE(normal[0].rotationDegrees, 270.0);
    QCOMPARE(*normal[0].bookmarkData, QByteArray("\x00\x01\x02", 3));
    QCOMPARE(normal[1].sizePercent, 0.9);
    QCOMPARE(normal[1].rotationDegrees, 0.0);
    QCOMPARE(normal[2], Docs::defaultSlot(2));
    QCOMPARE(Docs::loadedSlotIndices(*decoded), QList<int>{0});
    QCOMPARE(Docs::emptySlotIndices(*decoded), (QList<int>{1, 2}));

    // A missing required key makes the whole array unreadable.
    QByteArray withoutFlip = json;
    withoutFlip.replace(R"(,"flipHorizontal":true)", "");
    QVERIFY(!Docs::decode(withoutFlip));

    // Defaults stagger from near the top right.
    QCOMPARE(Docs::defaultOrigin(1), QPointF(0.64, 0.12));
    QVERIFY(overlayModelNear(Docs::defaultOrigin(2), QPointF(0.58, 0.22)));
  }

  void validationErrorTexts() {
    QTemporaryDir dir;
    const QString script = overlayModelFile(dir, QStringLiteral("run.sh"), "#!/bin/sh\necho hi\n");
    const QString binary = overlayModelFile(dir, QStringLiteral("blob"), QByteArray("\x00\x01\xfe\xff\x10\x00\x9c", 7).repeated(40));
    const QString photo = overlayModelFile(dir, QStringLiteral("PHOTO.JPG"), "not really a photo");
    const QString notes = overlayModelFile(dir, QStringLiteral("notes"), "plain words, no extension\n");
    namespace Policy = CameraCoreOverlayFilePolicy;
    QCOMPARE(Policy::validationError(script), std::optional<QString>(QStringLiteral("Executables cannot be used as an overlay.")));
    QCOMPARE(Policy::validationError(binary),
             std::optional<QString>(QStringLiteral("Unsupported file type \u201C(none)\u201D. Use an image, PDF, or text/Markdown/RTF file.")));
    QCOMPARE(Policy::validationError(photo), std::nullopt);
    // Without an extension the content decides.
    QCOMPARE(Policy::validationError(notes), std::nullopt);
    QCOMPARE(Policy::validationError(dir.filePath(QStringLiteral("movie.MKV"))),
             std::optional<QString>(QStringLiteral("Unsupported file type \u201Cmkv\u201D. Use an image, PDF, or text/Markdown/RTF file.")));
  }

  void placementOnTheCanvas() {
    const QSizeF canvas(1280, 720);
    // A wide document is narrowed to the frame width and pulled to x 0.
    QCOMPARE(CameraCoreOverlayLayout::overlaySize(QSizeF(1000, 100), canvas, 0.5), QSizeF(1280, 128));
    const auto wide = CameraCoreOverlayLayout{0.5, QPointF(0.3, 0.1)}.clamped(QSizeF(1000, 100), canvas);
    QCOMPARE(wide.originNormalized.x(), 0.0);
    // A 256×144 overlay asked for (0.95, −0.2) ends flush right and at the top.
    const auto moved = CameraCoreOverlayLayout{0.2, QPointF(0.95, -0.2)}.clamped(QSizeF(1600, 900), canvas);
    QVERIFY(overlayModelNear(moved.originNormalized, QPointF(0.8, 0)));
    QCOMPARE(moved.frame(QSizeF(1600, 900), canvas), QRectF(1024, 0, 256, 144));
    QCOMPARE(moved.compositingFrame(QSizeF(1600, 900), canvas), QRectF(1024, 576, 256, 144));
    // Unusable canvas or image.
    QCOMPARE(CameraCoreOverlayLayout::overlaySize(QSizeF(0, 10), canvas, 0.5), QSizeF(0, 0));
    QCOMPARE((CameraCoreOverlayLayout{0.05, QPointF(0.5, 0.5)}.clamped(QSizeF(10, 10), QSizeF(0, 0))),
             (CameraCoreOverlayLayout{0.15, QPointF(0, 0)}));
    QCOMPARE(CameraCoreOverlayDocuments::defaultLayout(0, QSizeF(100, 100), canvas),
             (CameraCoreOverlayLayout{0.25, QPointF(0.7, 0.02)}));
    // Opacity is kept within 0…1.
    QCOMPARE(CameraCoreOverlayPayload::make({}, {}, {}, std::nan("")).opacity, 0.0);
    QCOMPARE(CameraCoreOverlayPayload::make({}, {}, {}, 3).opacity, 1.0);
  }

  void orientationHelpers() {
    namespace Rotation = CameraCoreOverlayRotation;
    QCOMPARE(Rotation::normalizedDegrees(-450), 270.0);
    QCOMPARE(Rotation::normalizedDegrees(359.9999999995), 0.0);
    QCOMPARE(Rotation::normalizedDegrees(std::numeric_limits<double>::infinity()), 0.0);
    QCOMPARE(Rotation::combinedDegrees(270, 180), 90.0);
    QCOMPARE(Rotation::components(6), (Rotation::AutoOrientComponents{90, false}));
    QCOMPARE(Rotation::components(5), (Rotation::AutoOrientComponents{270, true}));
    QCOMPARE(Rotation::components(9), Rotation::AutoOrientComponents::identity());
    const QSizeF turned = Rotation::rotatedBoundingSize(QSizeF(100, 50), 90);
    QVERIFY(std::abs(turned.width() - 50) < 1e-6 && std::abs(turned.height() - 100) < 1e-6);
    QCOMPARE(Rotation::rotatedBoundingSize(QSizeF(100, 50), 0.0000000005), QSizeF(100, 50));

    QImage square(100, 100, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::red);
    QCOMPARE(Rotation::rotated(square, 360).cacheKey(), square.cacheKey());
    QCOMPARE(Rotation::rotated(square, 45).size(), QSize(142, 142));
    // A quarter turn is clockwise as seen: the top-left corner goes to the top right.
    QImage marked(4, 2, QImage::Format_ARGB32_Premultiplied);
    marked.fill(Qt::white);
    marked.setPixel(0, 0, qRgb(0, 0, 0));
    const QImage quarter = Rotation::rotated(marked, 90);
    QCOMPARE(quarter.size(), QSize(2, 4));
    QVERIFY(qRed(quarter.pixel(1, 0)) < 60);
    // The user's mirror undoes the photo's own.
    QVERIFY(!Rotation::effectiveFlip(true, true));
  }

  void textIsMadeLeftToRight() {
    namespace Rotation = CameraCoreOverlayRotation;
    QTextDocument document;
    document.setPlainText(QStringLiteral("abc"));
    QTextBlockFormat rightToLeft;
    rightToLeft.setLayoutDirection(Qt::RightToLeft);
    rightToLeft.setAlignment(Qt::AlignRight);
    QTextCursor(document.begin()).setBlockFormat(rightToLeft);
    QCOMPARE(Rotation::autoOrientText(document), Rotation::AutoOrientComponents::identity());
    QCOMPARE(document.begin().blockFormat().layoutDirection(), Qt::LeftToRight);
    QVERIFY(document.begin().blockFormat().alignment() & Qt::AlignLeft);
    QCOMPARE(document.toPlainText(), QStringLiteral("abc"));
    QCOMPARE(Rotation::strippedBidiControls(QStringLiteral("\u202E")), QString());
    QCOMPARE(Rotation::strippedBidiControls(QStringLiteral("a\u2066b\u2069c")), QStringLiteral("abc"));
  }

  void loupeGeometry() {
    namespace Loupe = CameraCoreVideoLoupe;
    const QPointF corner = Loupe::clampedCenter(QPointF(0, 1), 0.28, QSizeF(1280, 720));
    QVERIFY(overlayModelNear(corner, QPointF(0.07875, 0.86)));
    // A size below the minimum counts as the minimum.
    QVERIFY(overlayModelNear(Loupe::clampedCenter(QPointF(0, 0), 0.1, QSizeF(1280, 720)),
                             Loupe::clampedCenter(QPointF(0, 0), 0.18, QSizeF(1280, 720))));
    QCOMPARE(Loupe::clampedCenter(QPointF(-1, 2), 0.28, QSizeF(0, 0)), QPointF(0, 1));
    QVERIFY(Loupe::contains(QPointF(640, 360), QPointF(0.5, 0.5), 0.28, QSizeF(1280, 720)));
    QVERIFY(!Loupe::contains(QPointF(640, 470), QPointF(0.5, 0.5), 0.28, QSizeF(1280, 720)));
    QVERIFY(!Loupe::contains(QPointF(0, 0), QPointF(0, 0), 0.28, QSizeF(0, 0)));
  }
};

QUILLORA_TEST_MAIN(CameraCoreOverlayModelTest)
#include "test_camera_core_overlay_model.moc"
