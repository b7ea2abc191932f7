// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Anchor tables: how each edge of a control follows an edge of the dialog's
// client area or of a control registered before it.

namespace layout {

// How an edge's new coordinate is found.
enum AnchorMode : int {
  ANCHOR_OFFSET = 1,       // the reference edge now + the distance to it at registration
  ANCHOR_SCALE = 2,        // that distance scaled by the reference's size now / then
  ANCHOR_KEEP_WIDTH = 3,   // right edge: the new left + the width at registration
  ANCHOR_KEEP_HEIGHT = 4,  // bottom edge: the new top + the height at registration
};

// Which edge of the reference is read. The centres are halved sums,
// truncated toward zero.
enum ReferenceEdge : int {
  EDGE_LEFT = 1,
  EDGE_TOP = 2,
  EDGE_RIGHT = 3,
  EDGE_BOTTOM = 4,
  EDGE_HCENTER = 5,
  EDGE_VCENTER = 6,
};

// The reference id of the dialog's client area.
inline constexpr int kDialogReference = 0;

struct EdgeRule {
  int mode;
  int ref;   // kDialogReference, or the id of a control earlier in the table
  int edge;  // not read by ANCHOR_KEEP_WIDTH and ANCHOR_KEEP_HEIGHT
};

// One control: its id and the rules of its left, top, right and bottom edges.
struct AnchorRow {
  int id;
  EdgeRule left, top, right, bottom;
};

// Shorthands for writing tables.
constexpr EdgeRule OffsetOf(int edge, int ref = kDialogReference) {
  return {ANCHOR_OFFSET, ref, edge};
}
constexpr EdgeRule ScaleOf(int edge, int ref = kDialogReference) {
  return {ANCHOR_SCALE, ref, edge};
}
inline constexpr EdgeRule kKeepWidth = {ANCHOR_KEEP_WIDTH, 0, 0};
inline constexpr EdgeRule kKeepHeight = {ANCHOR_KEEP_HEIGHT, 0, 0};

}  // namespace layout
