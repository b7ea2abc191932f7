#include "app/placeholder_page.h"

namespace app {

namespace {

// The page's extent does not matter: the main window moves every page to
// the page rectangle of its tab control.
constexpr platform::DialogTemplate EmptyPage(int id) {
  return {id, 10, 10, 9, u"", platform::kDlgChild, {}};
}

}  // namespace

CPlaceholderPage::CPlaceholderPage(int templateId)
    : CDialog(m_emptyTemplate), m_emptyTemplate(EmptyPage(templateId)) {}

}  // namespace app
