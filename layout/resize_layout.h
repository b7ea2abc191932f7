// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a dialog's controls in place when it is resized: every edge of every
// registered control follows an edge of the client area or of a control
// registered before it (layout/anchor.h). Each size event computes all
// controls afresh from their rectangles at registration, so a dialog brought
// back to its registration size puts every control back exactly; a control
// that would overlap an earlier visible one is collapsed to nothing until
// there is room again.
#include <cstdint>
#include <memory>

#include "layout/anchor.h"
#include "layout/layout_window.h"
#include "platform/geometry.h"

namespace layout {

struct LayoutEntry {
  platform::CRect rcRegistered;
  const AnchorRow* row;
};

struct LayoutResult {
  int id;
  platform::CRect rc;
  std::uint8_t visible;
  std::uint8_t overlapped;
};

}  // namespace layout

class CResizeLayout {
 public:
  CResizeLayout() = default;
  ~CResizeLayout() { Release(); }
  CResizeLayout(const CResizeLayout&) = delete;
  CResizeLayout& operator=(const CResizeLayout&) = delete;

  // Takes the client rectangle and every control's rectangle now. A table
  // that refers to a control not registered before the referring row, to a
  // control the dialog lacks, or that keeps a width or height on a left or
  // top edge, is refused: FALSE, and the layout stays empty. The table must
  // outlive the registration.
  int Register(int count, layout::LayoutWindow* dialog, const layout::AnchorRow* table);
  // The same with a window the layout keeps until the next registration.
  int Register(int count, std::unique_ptr<layout::LayoutWindow> dialog,
               const layout::AnchorRow* table);
  // The size event: computes and moves every control. Does nothing before a
  // registration; allocates only the first time.
  void OnSize();
  void ComputeControl(int k);
  void Apply();
  void Release();

  int Count() const { return m_nCount; }
  // Result k of the last size event (k < Count(), after one size event).
  const layout::LayoutResult& Result(int k) const { return m_pResults[k]; }

  // Why a table is refused, or nullptr when it can be registered: the
  // rules that can be checked without a window.
  static const char* CheckTable(int count, const layout::AnchorRow* table);

 private:
  int ReferenceEdgeNow(const layout::EdgeRule& rule, bool horizontal,
                       const platform::CRect& clientNow, int registered) const;

  std::unique_ptr<layout::LayoutWindow> m_ownedWindow;
  layout::LayoutWindow* m_hDlg = nullptr;
  platform::CRect m_rcClient0;
  std::unique_ptr<layout::LayoutEntry[]> m_pEntries;
  int m_nCount = 0;
  std::unique_ptr<layout::LayoutResult[]> m_pResults;
  int m_nComputed = 0;
};
