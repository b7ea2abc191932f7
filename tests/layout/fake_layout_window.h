// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dialog for the layout tests: controls with rectangles and visibility,
// a client rectangle that the test resizes, and the moves the layout made.
#include <map>
#include <set>

#include "layout/layout_window.h"

namespace layout_test {

class FakeLayoutWindow : public layout::LayoutWindow {
 public:
  platform::CRect client;
  std::map<int, platform::CRect> controls;
  std::set<int> hidden;

  platform::CRect ClientRect() const override { return client; }
  bool ControlRect(int id, platform::CRect* rect) const override {
    const auto it = controls.find(id);
    if (it == controls.end()) return false;
    *rect = it->second;
    return true;
  }
  bool IsControlVisible(int id) const override { return hidden.count(id) == 0; }
  void MoveControl(int id, const platform::CRect& rect) override { controls[id] = rect; }

  void Resize(int width, int height) { client = {0, 0, width, height}; }
};

}  // namespace layout_test
