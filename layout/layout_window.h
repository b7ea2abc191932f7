// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the anchoring layout needs of the dialog whose controls it moves. The
// dialog layer's side implements it over real windows; tests use a fake.
#include "platform/geometry.h"

namespace layout {

class LayoutWindow {
 public:
  virtual ~LayoutWindow() = default;
  // The dialog's client rectangle now (left and top 0).
  virtual platform::CRect ClientRect() const = 0;
  // Control `id`'s rectangle in the dialog's client coordinates; false when
  // the dialog has no such control.
  virtual bool ControlRect(int id, platform::CRect* rect) const = 0;
  virtual bool IsControlVisible(int id) const = 0;
  // Moves and sizes control `id` without copying its old contents.
  virtual void MoveControl(int id, const platform::CRect& rect) = 0;
};

}  // namespace layout
