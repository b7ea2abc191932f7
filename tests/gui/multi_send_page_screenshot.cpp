// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the main window showing the multi-send page on its
// page 2, with a few text and hex commands typed in and one of them sent, to
// the path given (default docs/multi-send-page.png).
#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include "res/resource_ids_pages.h"
#include "tests/gui/screenshot_session.h"

namespace {

using namespace res::tab2;

struct Command {
  int row;
  const char16_t* text;
  bool hex, crLf;
};

constexpr Command kCommands[] = {
    {0, u"AT", false, true},
    {1, u"AT+GMR", false, true},
    {2, u"01 03 00 00 00 0A C5 CD", true, false},
    {3, u"55 AA 01 02", true, true},
    {5, u"AT+CWMODE=1", false, true},
    {6, u"读取温度", false, false},
    {7, u"5A A5 04 83 00 10 01", true, false},
};

QWidget* Control(CTab2Diag& page, int id) {
  return page.GetDlgItem(id)->GetWidget();
}

void Click(CTab2Diag& page, int id) {
  QTest::mouseClick(Control(page, id), Qt::LeftButton);
}

// What a user types: keystrokes, or an input method's commit for Chinese.
void Type(CTab2Diag& page, int row, const QString& text) {
  auto* edit = static_cast<QLineEdit*>(Control(page, kRowCmdIds[row]));
  edit->setFocus();
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(edit, &commit);
}

}  // namespace

int main(int argc, char* argv[]) {
  qvtest::ScreenshotSession session;
  session.OpenPort();
  session.ShowTab(1);
  CTab2Diag& page = session.Window().m_pageMulti;
  Click(page, IDC_MULTI_NEXT);
  Click(page, IDC_MULTI_NEXT);
  for (const Command& c : kCommands) {
    if (c.hex) Click(page, kRowHexIds[c.row]);
    if (c.crLf) Click(page, kRowCrLfIds[c.row]);
    Type(page, c.row, QString::fromStdU16String(c.text));
  }
  Click(page, kRowSendIds[1]);
  session.Device().Read(8);
  return session.Save(argc > 1 ? argv[1] : "docs/multi-send-page.png") ? 0 : 1;
}
