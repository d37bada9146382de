#pragma once

#include <QString>
#include <QWidget>

class InformationalGuideGrid;
class SettingsText;
class QVBoxLayout;

// Pieces the informational guides share: the centred column at most 1200 wide, their headings
// and notes padded 28 at the sides, and the grid host.
namespace InformationalGuideParts {

// A column centred in `host`, at most 1200 wide; the guide's content goes into the returned
// layout.
QVBoxLayout* centredColumn(QWidget* host, int spacing, int top, int bottom, Qt::Alignment alignment);
// The title-3 heading, padded 28 at the sides and 16 above.
QWidget* heading(const QString& text, QWidget* parent);
// A subheadline note in the secondary tone, padded 28 at the sides.
SettingsText* note(const QString& text, QWidget* parent);
// A host padded 28 at the sides whose layout is a grid of `itemCount` cells, columns at least
// 320 wide with 24 between them.
QWidget* gridHost(int itemCount, QWidget* parent, InformationalGuideGrid** grid);

}  // namespace InformationalGuideParts
