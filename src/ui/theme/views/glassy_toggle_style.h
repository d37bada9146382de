#pragma once

#include "ui/theme/views/themed_toggle.h"

#include <QSizePolicy>
#include <QWidget>
#include <functional>

// Makes the switch a row shows: a style hands each row a switch of its look, without a label.
using ToggleStyle = std::function<QAbstractButton*(QWidget* parent)>;

// The toggle style of the application's Off/On switches: the themed switch, which follows the
// interface theme and the boolean-control setting (a pair of Off and On circles with
// "onOffCircles") and redraws when either changes. The orange switch style is the same style
// under its other name, so both draw identically.
struct GlassyToggleStyle {
  ThemedToggle* operator()(QWidget* parent = nullptr) const {
    auto* toggle = new ThemedToggle(QString(), parent);
    toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return toggle;
  }
};
using OrangeSwitchToggleStyle = GlassyToggleStyle;
