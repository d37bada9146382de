#pragma once

class QVBoxLayout;
class QWidget;
class ToolsLabel;

// The step contents' common frame: a vertically scrolling area holding a column at most 420
// points wide, padded 16, left-aligned and centred in the available width. Returns the column's
// layout; its parent widget is the column.
QVBoxLayout* archiverStepColumn(QWidget* step, int spacing);

// The inspection warning: "exclamationmark.triangle" and the text, caption font, secondary
// colour. `text` receives the label that shows the warning.
QWidget* archiverWarningLabel(QWidget* parent, ToolsLabel** text);

// A one-point divider.
QWidget* archiverDivider(QWidget* parent);
