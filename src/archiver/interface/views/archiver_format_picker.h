#pragma once

#include "archiver/engine/archive_format.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>

class ArchiverFormatTile;

// The row of format tiles of the create options step: ZIP, 7Z and TAR, 10 points apart. A tile
// calls onSelect with its format each time it is activated, also when it is the selected one;
// the owner passes the new selection back in.
class ArchiverFormatPicker : public QWidget {
  Q_OBJECT
 public:
  ArchiverFormatPicker(ArchiveFormat selection, std::function<void(ArchiveFormat)> onSelect, QWidget* parent = nullptr);
  ArchiveFormat selection() const { return m_selection; }
  void setSelection(ArchiveFormat format);
  ArchiverFormatTile* tile(ArchiveFormat format) const;
  // The tile accent of a format, through the colour-vision mapping.
  static QColor accentColor(ArchiveFormat format);

 private:
  ArchiveFormat m_selection;
  std::function<void(ArchiveFormat)> m_onSelect;
  QList<ArchiverFormatTile*> m_tiles;
};

// One tile: the format's artwork in a 40-point frame over its short name, on a rounded
// rectangle tinted with the accent when selected and faintly neutral otherwise.
class ArchiverFormatTile : public QAbstractButton {
  Q_OBJECT
 public:
  ArchiverFormatTile(ArchiveFormat format, QWidget* parent = nullptr);
  ArchiveFormat format() const { return m_format; }
  bool isSelected() const { return m_selected; }
  void setSelected(bool selected);
  // What the tile paints, for its tests: fill and stroke colours and the stroke width.
  QColor fillColour() const;
  QColor strokeColour() const;
  double strokeWidth() const { return m_selected ? 1.5 : 1.0; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ArchiveFormat m_format;
  bool m_selected = false;
};
