// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Points, sizes and rectangles in pixels, as window code and the layout
// arithmetic use them. No windows here.

namespace platform {

struct CPoint {
  int x = 0, y = 0;
  bool operator==(const CPoint&) const = default;
};

struct CSize {
  int cx = 0, cy = 0;
};

// Right and bottom are exclusive.
struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const CRect&) const = default;
};

}  // namespace platform
