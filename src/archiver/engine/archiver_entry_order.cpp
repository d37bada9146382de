#include "archiver/engine/archiver_entry_order.h"

#include "archiver/engine/archiver_extraction_census.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

using Kind = ArchiverListedEntry::Kind;

// What the entries of one landed name are.
struct NameKinds {
  int entries = 0;
  bool link = false;
  bool nonFolder = false;
  QSet<Kind> kinds;
};

// The landed names of the folders on the way to `landed`, nearest the top first.
QStringList orderParents(const QString& landed) {
  QStringList parents;
  for (qsizetype slash = landed.indexOf(QLatin1Char('/')); slash > 0; slash = landed.indexOf(QLatin1Char('/'), slash + 1))
    parents << landed.left(slash);
  return parents;
}

}  // namespace

std::optional<uint> archiverListedPermissions(const QString& mode) {
  static const QRegularExpression pattern(QStringLiteral(R"(^[-dlhcbps?]([r-][w-][xsS-][r-][w-][xsS-][r-][w-][xtT-])$)"));
  const QRegularExpressionMatch match = pattern.match(mode);
  if (!match.hasMatch()) return std::nullopt;
  const QString bits = match.captured(1);
  uint permissions = 0;
  for (int i = 0; i < 9; ++i) {
    const QChar c = bits.at(i);
    if (c == QLatin1Char('-') || c == QLatin1Char('S') || c == QLatin1Char('T')) continue;
    permissions |= 1u << (8 - i);
  }
  return permissions;
}

ArchiverReplaySelection archiverReplaySelection(const QList<ArchiverListedEntry>& entries, bool everyLink) {
  QHash<QString, NameKinds> names;
  QStringList landedNames;
  landedNames.reserve(entries.size());
  for (const ArchiverListedEntry& entry : entries) {
    const QString landed = archiverLandedName(entry.name);
    landedNames << landed;
    if (landed.isEmpty()) continue;
    NameKinds& kinds = names[landed];
    ++kinds.entries;
    kinds.kinds.insert(entry.kind);
    kinds.link = kinds.link || entry.kind == Kind::link;
    kinds.nonFolder = kinds.nonFolder || entry.kind != Kind::folder;
  }
  QSet<QString> contested;
  QSet<QString> onlyLinks;  // chosen only because every link is
  for (auto name = names.cbegin(); name != names.cend(); ++name) {
    const NameKinds& kinds = name.value();
    if (kinds.kinds.size() > 1 || (kinds.link && kinds.entries > 1)) contested.insert(name.key());
    else if (kinds.link && everyLink) onlyLinks.insert(name.key());
  }
  // A file or a link with something below it.
  for (const QString& landed : landedNames)
    for (const QString& parent : orderParents(landed))
      if (const auto found = names.constFind(parent); found != names.cend() && found->nonFolder) contested.insert(parent);
  for (const QString& name : std::as_const(contested)) onlyLinks.remove(name);
  contested.unite(onlyLinks);

  ArchiverReplaySelection selection;
  if (contested.isEmpty()) return selection;
  QSet<QString> rootsSeen;
  QSet<QString> namesSeen;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const QString& landed = landedNames.at(i);
    if (landed.isEmpty()) continue;
    QString root;
    for (const QString& parent : orderParents(landed))
      if (contested.contains(parent)) {
        root = parent;
        break;
      }
    if (root.isEmpty() && contested.contains(landed)) root = landed;
    if (root.isEmpty()) continue;
    selection.entries << i;
    const QString& name = entries.at(i).name;
    if (!namesSeen.contains(name)) {
      namesSeen.insert(name);
      selection.names << name;
    }
    // The root as this entry's name spells it ("./d" for "./d/x"): the tool finds it so.
    QString spelt = name;
    for (qsizetype slash = name.indexOf(QLatin1Char('/')); slash >= 0; slash = name.indexOf(QLatin1Char('/'), slash + 1))
      if (archiverLandedName(name.left(slash)) == root) {
        spelt = name.left(slash);
        break;
      }
    if (!rootsSeen.contains(spelt)) {
      rootsSeen.insert(spelt);
      selection.roots << spelt;
      if (!onlyLinks.contains(root)) selection.keptFromTheTool << spelt;
    }
  }
  return selection;
}

bool archiverReplayCovers(const ArchiverReplaySelection& selection, const QString& name) {
  const QString landed = archiverLandedName(name);
  if (landed.isEmpty()) return false;
  for (const QString& root : selection.roots) {
    const QString top = archiverLandedName(root);
    if (landed == top || landed.startsWith(top + QLatin1Char('/'))) return true;
  }
  return false;
}

bool archiverNamesMayDependOnOrder(const QStringList& writtenNames) {
  QSet<QString> seen;
  QSet<QString> nonFolders;
  for (const QString& written : writtenNames) {
    const bool folder = written.endsWith(QLatin1Char('/'));
    const QString landed = archiverLandedName(written);
    if (landed.isEmpty()) continue;
    if (seen.contains(landed)) return true;
    seen.insert(landed);
    if (!folder) nonFolders.insert(landed);
  }
  for (const QString& landed : seen)
    for (const QString& parent : orderParents(landed))
      if (nonFolders.contains(parent)) return true;
  return false;
}
