// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/dialog_layout.h"

#include <memory>
#include <utility>

namespace layout {

namespace {

// A dialog's controls as the layout sees them: rectangles in the dialog's
// client coordinates, visibility, and moves without copying old contents.
class DialogLayoutWindow final : public LayoutWindow {
 public:
  DialogLayoutWindow(platform::CDialog& dialog, std::function<int()> reservedBottom)
      : m_dialog(dialog), m_reservedBottom(std::move(reservedBottom)) {}

  platform::CRect ClientRect() const override {
    platform::CRect rect;
    m_dialog.GetClientRect(&rect);
    if (m_reservedBottom) rect.bottom -= m_reservedBottom();
    return rect;
  }
  bool ControlRect(int id, platform::CRect* rect) const override {
    const platform::CWnd* control = m_dialog.GetDlgItem(id);
    if (control == nullptr) return false;
    control->GetWindowRect(rect);
    m_dialog.ScreenToClient(rect);
    return true;
  }
  // No control of ours clips its siblings, so visibility alone decides.
  bool IsControlVisible(int id) const override {
    const platform::CWnd* control = m_dialog.GetDlgItem(id);
    return control != nullptr && control->IsWindowVisible();
  }
  void MoveControl(int id, const platform::CRect& rect) override {
    platform::CWnd* control = m_dialog.GetDlgItem(id);
    if (control == nullptr) return;
    control->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                          platform::SWP_NOZORDER | platform::SWP_NOCOPYBITS);
  }

 private:
  platform::CDialog& m_dialog;
  std::function<int()> m_reservedBottom;
};

// The pages start below the tab strip and stay inside the control's frame.
constexpr int kPageInsetLeft = 1, kPageInsetTop = platform::CTabCtrl::kStripHeight,
              kPageInsetRight = 3, kPageInsetBottom = 3;

}  // namespace

int RegisterDialog(CResizeLayout& layout, platform::CDialog& dialog,
                   std::span<const AnchorRow> table, std::function<int()> reservedBottom) {
  return layout.Register(static_cast<int>(table.size()),
                         std::make_unique<DialogLayoutWindow>(dialog, std::move(reservedBottom)),
                         table.data());
}

platform::CRect PageRectangle(const platform::CWnd& tabControl) {
  platform::CRect r;
  tabControl.GetClientRect(&r);
  r.left += kPageInsetLeft;
  r.top += kPageInsetTop;
  r.right -= kPageInsetRight;
  r.bottom -= kPageInsetBottom;
  return r;
}

}  // namespace layout
