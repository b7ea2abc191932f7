// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/resize_layout.h"

#include <algorithm>
#include <cstdint>

using layout::AnchorRow;
using layout::EdgeRule;
using layout::LayoutEntry;
using layout::LayoutResult;
using platform::CRect;

namespace {

// 32-bit signed arithmetic that wraps instead of overflowing, as the
// machine's own 32-bit operations do.
int Wrap32(std::int64_t value) {
  // The unsigned step reduces the value modulo 2^32: 2147483647 + 1 comes back as -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Centres are summed in 64 bits so that large coordinates cannot overflow, then halved toward
// zero: -3 and 0 give -1. An unknown edge counts as 0.
int EdgeOf(const CRect& r, int edge) {
  switch (edge) {
    case layout::EDGE_LEFT:
      return r.left;
    case layout::EDGE_TOP:
      return r.top;
    case layout::EDGE_RIGHT:
      return r.right;
    case layout::EDGE_BOTTOM:
      return r.bottom;
    case layout::EDGE_HCENTER:
      return Wrap32((std::int64_t{r.left} + r.right) / 2);
    case layout::EDGE_VCENTER:
      return Wrap32((std::int64_t{r.top} + r.bottom) / 2);
    default:
      return 0;
  }
}

// The comparisons are strict, so rectangles that only touch do not intersect, and an empty one
// intersects nothing.
bool Intersect(const CRect& a, const CRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool KeepsSize(const EdgeRule& rule) {
  return rule.mode == layout::ANCHOR_KEEP_WIDTH || rule.mode == layout::ANCHOR_KEEP_HEIGHT;
}

}  // namespace

const char* CResizeLayout::CheckTable(int count, const AnchorRow* table) {
  // An empty table passes even with a null pointer.
  if (count < 0 || (count > 0 && table == nullptr)) return "no table";
  for (int k = 0; k < count; ++k) {
    const AnchorRow& row = table[k];
    if (KeepsSize(row.left) || KeepsSize(row.top)) {
      return "a left or top edge keeps a width or height";
    }
    for (const EdgeRule* rule : {&row.left, &row.top, &row.right, &row.bottom}) {
      if (KeepsSize(*rule) || rule->ref == layout::kDialogReference) continue;
      // Searching only the rows before k refuses forward and self references, so there are no
      // cycles and one pass in table order can compute everything.
      const bool earlier =
          std::any_of(table, table + k, [&](const AnchorRow& r) { return r.id == rule->ref; });
      if (!earlier) return "a reference is not a control earlier in the table";
    }
  }
  return nullptr;
}

int CResizeLayout::Register(int count, layout::LayoutWindow* dialog, const AnchorRow* table) {
  // Releasing first means that a refused table also drops the previous registration.
  Release();
  if (dialog == nullptr || CheckTable(count, table) != nullptr) return 0;
  auto entries = std::make_unique<LayoutEntry[]>(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    entries[i].row = &table[i];
    // The entries stay local until every control is found, so a missing control leaves the layout
    // empty.
    if (!dialog->ControlRect(table[i].id, &entries[i].rcRegistered)) return 0;
  }
  m_pEntries = std::move(entries);
  m_nCount = count;
  m_hDlg = dialog;
  m_rcClient0 = dialog->ClientRect();
  return 1;
}

int CResizeLayout::Register(int count, std::unique_ptr<layout::LayoutWindow> dialog,
                            const AnchorRow* table) {
  const int registered = Register(count, dialog.get(), table);
  // The previous window is destroyed only here, after the call above has cleared m_hDlg, which may
  // point to it.
  m_ownedWindow = std::move(dialog);
  return registered;
}

void CResizeLayout::Release() {
  m_pEntries.reset();
  m_pResults.reset();
  m_nCount = 0;
  m_nComputed = 0;
  m_hDlg = nullptr;
}

void CResizeLayout::OnSize() {
  if (m_nCount <= 0) return;
  // Release drops this array too, so its length always matches m_nCount.
  if (!m_pResults)
    m_pResults = std::make_unique<LayoutResult[]>(static_cast<std::size_t>(m_nCount));
  // Table order matters: a row reads the new rectangles of the rows before it.
  for (int k = 0; k < m_nCount; ++k) ComputeControl(k);
  Apply();
}

void CResizeLayout::ComputeControl(int k) {
  const LayoutEntry& entry = m_pEntries[k];
  const AnchorRow& row = *entry.row;
  const CRect& o = entry.rcRegistered;
  LayoutResult& result = m_pResults[k];
  // Limits the reference search to rows computed in this pass; later ones still hold the last
  // event's results.
  m_nComputed = k + 1;
  result.id = row.id;
  const CRect clientNow = m_hDlg->ClientRect();

  // Edges in the order left, top, right, bottom; each is stored at once, so
  // a later edge of the same control sees it.
  struct Edge {
    const EdgeRule& rule;
    int registered;
    bool horizontal;
    int& out;
  };
  const Edge edges[] = {{row.left, o.left, true, result.rc.left},
                        {row.top, o.top, false, result.rc.top},
                        {row.right, o.right, true, result.rc.right},
                        {row.bottom, o.bottom, false, result.rc.bottom}};
  for (const Edge& e : edges) {
    switch (e.rule.mode) {
      case layout::ANCHOR_KEEP_WIDTH:
        // The left edge is already stored: registered at 10 to 90 and now starting at 30, the
        // control ends at 110.
        e.out = Wrap32(std::int64_t{result.rc.left} + o.Width());
        break;
      case layout::ANCHOR_KEEP_HEIGHT:
        e.out = Wrap32(std::int64_t{result.rc.top} + o.Height());
        break;
      case layout::ANCHOR_OFFSET:
      case layout::ANCHOR_SCALE:
        e.out = ReferenceEdgeNow(e.rule, e.horizontal, clientNow, e.registered);
        break;
      default:
        e.out = 0;
    }
  }
  // Visibility is read afresh at each size event, since it decides which controls can overlap.
  result.visible = m_hDlg->IsControlVisible(row.id) ? 1 : 0;
  result.overlapped = 0;
}

int CResizeLayout::ReferenceEdgeNow(const EdgeRule& rule, bool horizontal, const CRect& clientNow,
                                    int registered) const {
  CRect r0 = m_rcClient0;
  CRect r1 = clientNow;
  if (rule.ref != layout::kDialogReference) {
    // Registration guarantees the reference is an earlier row, so both
    // searches find it.
    for (int i = 0; i < m_nCount; ++i) {
      if (m_pEntries[i].row->id == rule.ref) {
        r0 = m_pEntries[i].rcRegistered;
        break;
      }
    }
    for (int i = 0; i < m_nComputed; ++i) {
      if (m_pResults[i].id == rule.ref) {
        r1 = m_pResults[i].rc;
        break;
      }
    }
  }
  // In offset mode this distance is kept: a right edge at 190 in a client width of 200 gives -10,
  // so a width of 300 puts it at 290.
  const int distance = Wrap32(std::int64_t{registered} - EdgeOf(r0, rule.edge));
  int shift = distance;
  if (rule.mode == layout::ANCHOR_SCALE) {
    int s0 = horizontal ? r0.Width() : r0.Height();
    const int s1 = horizontal ? r1.Width() : r1.Height();
    // A reference that was empty at registration would otherwise divide by zero.
    if (s0 <= 0) s0 = 1;
    // A distance of 50 in a width that went from 200 to 300 becomes 50 * 300 / 200 = 75.
    shift = Wrap32(std::int64_t{distance} * s1) / s0;  // product first, then truncate toward zero
  }
  return Wrap32(std::int64_t{EdgeOf(r1, rule.edge)} + shift);
}

void CResizeLayout::Apply() {
  for (int k = 0; k < m_nCount; ++k) {
    LayoutResult& result = m_pResults[k];
    // The earlier row wins. One already collapsed is empty and blocks nobody, so its space is free
    // for later rows.
    for (int j = 0; j < k && !result.overlapped; ++j) {
      const LayoutResult& earlier = m_pResults[j];
      if (earlier.visible && result.visible && Intersect(earlier.rc, result.rc)) {
        result.overlapped = 1;
      }
    }
    // All rows are computed by now, so a control anchored to this one still follows its computed
    // place, not the empty rectangle.
    if (result.overlapped) result.rc = CRect{};
    m_hDlg->MoveControl(result.id, result.rc);
  }
}
