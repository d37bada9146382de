// Every symbol the application names resolves: to our own drawing in the resources of the library
// that paints symbols, or to an icon of the icon theme. The names are collected from the sources
// (the literals shaped like symbol names whose first word is one our symbols use) and from the
// feature guide's catalogue, so a new name cannot ship without its drawing.
#include "platform/testing/test_registry.h"

#include "platform/testing/test_build_paths.h"
#include "ui/theme/theme_symbol.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Literals that look like symbol names but are something else (log and signal identifiers).
const QSet<QString>& notSymbols() {
  static const QSet<QString> names{
      QStringLiteral("app.application"),         QStringLiteral("app.quillora.linux"),
      QStringLiteral("camera.headless.output"),  QStringLiteral("camera.headless.session"),
      QStringLiteral("camera.overlay.output"),   QStringLiteral("camera.overlay.session"),
      QStringLiteral("mic.recording"),           QStringLiteral("mic.status"),
      QStringLiteral("record.start"),            QStringLiteral("record.stop"),
      QStringLiteral("web.capture.save"),        QStringLiteral("web.capture.scanlog")};
  return names;
}

bool isFileName(const QString& name) {
  static const QRegularExpression extension(QStringLiteral(
      "\\.(json|js|txt|png|zip|desktop|gz|so|webp|avif|heic|jpeg|jpg|tiff|bmp|mov|mp4|m4a|wav|7z|tar|xz|zst|svg)$"));
  return extension.match(name).hasMatch();
}

QString sourceTree() { return testBuildPath(QUILLORA_SOURCE_TREE); }

// The first words of our own symbols ("doc" of "doc.text.fill").
QSet<QString> symbolStems() {
  QSet<QString> stems;
  QDirIterator it(QStringLiteral(":/icons/quillora-symbols/scalable"), {QStringLiteral("*.svg")}, QDir::Files);
  while (it.hasNext()) stems.insert(QFileInfo(it.next()).completeBaseName().section(QLatin1Char('.'), 0, 0));
  return stems;
}

// name → the first place it was seen.
QMap<QString, QString> namedSymbols() {
  QMap<QString, QString> found;
  const QSet<QString> stems = symbolStems();
  static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)+)\""));
  static const QRegularExpression panelBadge(QStringLiteral(
      "CompactInfoPanel\\(\\s*QStringLiteral\\(\"[^\"]*\"\\),\\s*QStringLiteral\\(\"([a-z][a-z0-9.]*)\"\\)"));
  const QString root = sourceTree();
  QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.contains(QLatin1String("/tests/"))) continue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QRegularExpressionMatch& m : literal.globalMatch(text)) {
      const QString name = m.captured(1);
      if (!stems.contains(name.section(QLatin1Char('.'), 0, 0)) || isFileName(name) || notSymbols().contains(name)) continue;
      if (!found.contains(name)) found.insert(name, path.mid(root.size() + 1));
    }
    // A panel's badge is named by one word as often as by several ("pencil").
    for (const QRegularExpressionMatch& m : panelBadge.globalMatch(text))
      if (!found.contains(m.captured(1))) found.insert(m.captured(1), path.mid(root.size() + 1));
  }
  // The guide's catalogue names single-word symbols too ("folder"): its dump lists every one.
  static const QRegularExpression catalogued(QStringLiteral("\"symbolName\"\\s*:\\s*\"([^\"]+)\""));
  for (const QString& dump : {QStringLiteral("/guide/catalog/tests/golden/plain.json"),
                              QStringLiteral("/guide/catalog/tests/golden/wide.json")}) {
    QFile file(root + dump);
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QRegularExpressionMatch& m : catalogued.globalMatch(QString::fromUtf8(file.readAll())))
      if (!m.captured(1).isEmpty() && !found.contains(m.captured(1))) found.insert(m.captured(1), dump.mid(1));
  }
  return found;
}

}  // namespace

class SymbolCatalogueTest : public QObject {
  Q_OBJECT

 private slots:
  void everyNamedSymbolResolves() {
    const QMap<QString, QString> names = namedSymbols();
    // The sources name well over a hundred symbols: far fewer means the scan found nothing.
    QVERIFY2(names.size() > 150, qPrintable(QString::number(names.size())));
    QStringList missing;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
      if (!ThemeSymbol::exists(it.key())) missing << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no drawing for: ") + missing.join(QStringLiteral(", "))));
  }

  // Each drawing paints something in the colour asked for, and nothing is reported missing.
  void everyOwnDrawingPaints() {
    QDirIterator it(QStringLiteral(":/icons/quillora-symbols/scalable"), {QStringLiteral("*.svg")}, QDir::Files);
    QStringList blank;
    int drawn = 0;
    while (it.hasNext()) {
      const QString name = QFileInfo(it.next()).completeBaseName();
      QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      {
        QPainter p(&image);
        QVERIFY2(ThemeSymbol::paint(p, QRectF(0, 0, 24, 24), name, 20, QColor(0x20, 0x60, 0xC0)), qPrintable(name));
      }
      int covered = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (qAlpha(image.pixel(x, y)) > 128) ++covered;
      if (covered < 12) blank << name;
      ++drawn;
    }
    QVERIFY(drawn > 150);
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral(", "))));
    QVERIFY2(ThemeSymbol::unresolvedNames().isEmpty(), qPrintable(ThemeSymbol::unresolvedNames().join(QStringLiteral(", "))));
  }

  void anUnknownNameIsReportedAndDrawsNothing() {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QVERIFY(!ThemeSymbol::paint(p, QRectF(0, 0, 16, 16), QStringLiteral("no.such.symbol.anywhere"), 14, Qt::black));
    QVERIFY(!ThemeSymbol::exists(QStringLiteral("no.such.symbol.anywhere")));
    QVERIFY(ThemeSymbol::unresolvedNames().contains(QStringLiteral("no.such.symbol.anywhere")));
  }
};

QUILLORA_TEST_MAIN(SymbolCatalogueTest)
#include "test_symbol_catalogue.moc"
