#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// What a panel makes of a tray icon it is given.
namespace PanelIconColours {

// The colour the desktop's panel draws its own text and symbolic icons in, where the desktop says
// (KDE's colour scheme, kdeglobals); none where it does not.
std::optional<QColor> panelTextColour();

// Whether a panel can find `name` in the icon themes (the hicolor folders of the data
// directories the desktop reads): true once the application is installed.
bool themeIconInstalled(const QString& name);

// The picture's shape in `colour`, its alpha kept.
QImage recoloured(const QImage& picture, const QColor& colour);

}  // namespace PanelIconColours
