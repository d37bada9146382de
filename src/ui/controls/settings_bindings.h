#pragma once

#include <functional>

// A two-way binding of an Off/On value: what a row shows (get) and where the user's choice goes
// (set). Rows read it again on reload(); nothing is cached.
struct BoolBinding {
  std::function<bool()> get;
  std::function<void(bool)> set;
  bool value() const { return get ? get() : false; }
  void assign(bool value) const {
    if (set) set(value);
  }
};
