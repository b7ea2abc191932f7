#pragma once
// later: the pages' own classes replace this empty tab page, one member of
// the main window at a time.
#include "platform/gui/dialog.h"

namespace app {

class CPlaceholderPage : public platform::CDialog {
 public:
  explicit CPlaceholderPage(int templateId);

 private:
  platform::DialogTemplate m_emptyTemplate;
};

}  // namespace app
