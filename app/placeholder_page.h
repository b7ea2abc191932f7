#pragma once
// PLACEHOLDER: an empty tab page. It stands for a page whose own class has
// not been built yet; each page issue replaces one of these members of the
// main window with its page class.
#include "platform/gui/dialog.h"

namespace app {

class CPlaceholderPage : public platform::CDialog {
 public:
  explicit CPlaceholderPage(int templateId);

 private:
  platform::DialogTemplate m_emptyTemplate;
};

}  // namespace app
