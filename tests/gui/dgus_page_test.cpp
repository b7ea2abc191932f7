// SPDX-License-Identifier: GPL-3.0-or-later
// The DGUS page on the real main window, through keystrokes and clicks, with
// a pseudo-terminal as COM1: the preview while typing, the hint, the screen
// list, the send buttons and what reaches the device, the page's sent total
// and the content limit.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <chrono>
#include <memory>

#include "app/quilvane_dlg.h"
#include "platform/gui/controls.h"
#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/main_window_fixture.h"

using namespace platform;
using namespace res::tab3;

namespace {

// Drives the page the way a user would and compares three results of each action: the preview
// text, the hint and sent counter on the main window, and the bytes read from the master end of
// the pseudo-terminal. The fixture starts with the window made, the tab selected and the port
// closed, so a test that expects bytes calls OpenPort first. Expected frames are written as hex
// text; the preview carries a blank after its last byte, while the text made from device bytes
// does not. Tables of cases run in one window, so their rows share state and their order matters.
constexpr char16_t kExplanation[] =
    u"发送内容，文本为ASCII或汉字，数值为英文逗号隔开的十进制数值。默认发送文本数据。";
constexpr char16_t kPortClosed[] = u"请先打开串口，然后才能发送";
constexpr int kDgusTab = 2;

// The main window with the DGUS tab selected by a click on its tab.
class DgusPageTest : public qvtest::MainWindowFixture {
 protected:
  // The base SetUp has to come first, then the window, which needs the pseudo-terminal's path,
  // then the tab click. A failed assertion here makes gtest skip the test body, so no test runs
  // against a hidden page.
  void SetUp() override {
    MainWindowFixture::SetUp();
    CreateWindow(device.SlavePath());
    ClickTab(kDgusTab);
    ASSERT_TRUE(Page().IsWindowVisible());
  }

  CTab3Diag& Page() { return dlg->m_pageDgus; }
  template <class W>
  W* Widget(int id) {
    // The cast gives null when the control is not a W, and callers use the result unchecked, so W
    // must match the control's real widget class.
    return qobject_cast<W*>(Page().GetDlgItem(id)->GetWidget());
  }
  CString Preview() { return Page().GetDlgItemText(IDC_STATIC_DGUS_FRAME); }
  CString Hint() { return dlg->m_editHint.GetWindowText(); }
  CString SentCounter() { return dlg->m_editTxCount.GetWindowText(); }
  int ScreenShown() { return Widget<QComboBox>(IDC_COMBO_DGUS_SCREEN)->currentIndex(); }

  void Click(int id) { QTest::mouseClick(Widget<QAbstractButton>(id), Qt::LeftButton); }
  // Adds to what the edit already holds: typing "A" and then "B" leaves "AB". Use Retype to
  // replace the text.
  void Type(int id, const QString& text) {
    QTest::keyClicks(Page().GetDlgItem(id)->GetWidget(), text);
  }
  // Replaces an edit's text as a user would: select all, then type over it
  // (or delete it).
  void Retype(int id, const QString& text) {
    QWidget* edit = Page().GetDlgItem(id)->GetWidget();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string would press no key and leave the selected text in place, so emptying
    // needs the Delete key.
    if (text.isEmpty()) {
      QTest::keyClick(edit, Qt::Key_Delete);
    } else {
      QTest::keyClicks(edit, text);
    }
  }
  void Paste(int id, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(Page().GetDlgItem(id)->GetWidget(), Qt::Key_V, Qt::ControlModifier);
  }
  // Picks a screen in the list with the keyboard (Down, Up, Home, End).
  void PickScreenWithKey(Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(Widget<QComboBox>(IDC_COMBO_DGUS_SCREEN), key);
  }
  // Appends like Type, so it expects the three edits to be empty. With "5A A5", "82" and "1000" a
  // frame has 6 bytes around its content: two of header, one of length, one of command and two of
  // address.
  void TypeFields(const QString& header, const QString& command, const QString& address) {
    Type(IDC_EDIT_DGUS_HEAD, header);
    Type(IDC_EDIT_DGUS_INS, command);
    Type(IDC_EDIT_DGUS_ADDR, address);
  }
  // The same button opens and closes the port, so call this with the port closed; on an open port
  // the click closes it and the assertion fails.
  void OpenPort() {
    QTest::mouseClick(
        qobject_cast<QAbstractButton*>(dlg->GetDlgItem(res::IDC_BTN_OPEN)->GetWidget()),
        Qt::LeftButton);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
  }

  // The bytes that reach the device, as hex text ("5A A5 ..."), once `count`
  // of them arrived.
  std::string DeviceReceives(size_t count) { return Hex(device.Read(count)); }
  // Whatever reaches the device within `ms` milliseconds.
  std::string DeviceReceivesWithin(int ms) {
    // Runs for the full time even after bytes arrive, so that late or surplus bytes are caught
    // too. It handles no Qt events meanwhile.
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fd{device.Master(), POLLIN, 0};
      // The short wait lets the loop look at the deadline about every 20 ms; a timeout or a failed
      // poll just tries again.
      if (poll(&fd, 1, 20) <= 0) continue;
      char buf[256];
      const ssize_t n = read(device.Master(), buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    return Hex(got);
  }
  static std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // The bytes are taken as unsigned because a negative char would give a negative index after
    // the shift. For example 0xA5 gives 10 and 5, which become "A5".
    for (const unsigned char b : bytes) {
      if (!hex.empty()) hex += ' ';
      hex += kDigits[b >> 4];
      hex += kDigits[b & 0x0F];
    }
    return hex;
  }

  // gtest constructs the fixture before SetUp and destroys it after TearDown, so the slave path
  // exists when the window is made and the terminal lasts until the window fixture is torn down.
  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
};

TEST_F(DgusPageTest, StartsWithTheExplanationAndScreenZero) {
  EXPECT_EQ(qvtest::ToUtf8(Hint()), "当前系统中有1个串口:   COM1; ");
  EXPECT_EQ(Preview(), kExplanation);
  EXPECT_EQ(ScreenShown(), 0);
  EXPECT_EQ(Widget<QComboBox>(IDC_COMBO_DGUS_SCREEN)->count(), kScreenCount);
  EXPECT_EQ(Page().m_nFrameLen, 0);
  EXPECT_EQ(Page().m_nSentTotal, 0);
  // Opening the page's tab builds nothing; the first keystroke does.
  Type(IDC_EDIT_DGUS_CONTENT, "A");
  // With the other fields empty the frame is just the length byte and the content, and the hint's
  // 2 counts both.
  EXPECT_EQ(Preview(), u"01 41 ");
  EXPECT_EQ(Hint(), u"待发送字符个数: 2");
}

TEST_F(DgusPageTest, ContentKeystrokesPreviewTheFrameAndCountItInTheHint) {
  TypeFields("5A A5", "82", "1000");
  Type(IDC_EDIT_DGUS_CONTENT, "A");
  // The length byte counts what follows it: 82, 10, 00 and 41 make 04. The hint counts the whole
  // frame, here 7 bytes with the header and the length byte.
  EXPECT_EQ(Preview(), u"5A A5 04 82 10 00 41 ");
  EXPECT_EQ(Hint(), u"待发送字符个数: 7");
  Type(IDC_EDIT_DGUS_CONTENT, "B");
  EXPECT_EQ(Preview(), u"5A A5 05 82 10 00 41 42 ");
  EXPECT_EQ(Hint(), u"待发送字符个数: 8");
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DgusPageTest, HeaderCommandAndAddressEditsRefreshThePreviewOnly) {
  Type(IDC_EDIT_DGUS_CONTENT, "AB");
  ASSERT_EQ(Hint(), u"待发送字符个数: 3");
  struct Case {
    const char* name;
    int id;
    QString text;
    std::u16string_view preview;
  };
  // The rows build on each other, since each one adds a field to the same frame. The header leaves
  // the length byte at 02, the command raises it to 03 and the two address bytes to 05.
  const Case cases[] = {
      {"header", IDC_EDIT_DGUS_HEAD, "5A A5", u"5A A5 02 41 42 "},
      {"command", IDC_EDIT_DGUS_INS, "82", u"5A A5 03 82 41 42 "},
      {"address", IDC_EDIT_DGUS_ADDR, "1000", u"5A A5 05 82 10 00 41 42 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type(c.id, c.text);
    EXPECT_EQ(Preview(), c.preview);
    // The hint keeps the count from the last content keystroke, although the previewed frame has
    // grown to 5, 6 and then 8 bytes.
    EXPECT_EQ(Hint(), u"待发送字符个数: 3");
  }
}

TEST_F(DgusPageTest, DecimalBoxTakesEffectAtTheNextBuild) {
  OpenPort();
  TypeFields("5A A5", "82", "1000");
  Type(IDC_EDIT_DGUS_CONTENT, "100,200");
  const CString textPreview = Preview();
  const CString hint = Hint();
  ASSERT_EQ(textPreview, u"5A A5 0A 82 10 00 31 30 30 2C 32 30 30 ");

  Click(IDC_CHECK_DGUS_DECVALUE);
  ASSERT_TRUE(Widget<QCheckBox>(IDC_CHECK_DGUS_DECVALUE)->isChecked());
  // Ticking the box builds nothing, so the preview still shows the seven characters of "100,200"
  // as text.
  EXPECT_EQ(Preview(), textPreview);
  EXPECT_EQ(Hint(), hint);

  // A blank typed into the header changes no byte, but builds again.
  Type(IDC_EDIT_DGUS_HEAD, " ");
  // Each number now takes two bytes, high byte first: 100 is 00 64 and 200 is 00 C8. Command,
  // address and four content bytes make the length 07.
  EXPECT_EQ(Preview(), u"5A A5 07 82 10 00 00 64 00 C8 ");
  EXPECT_EQ(Hint(), hint);
  Click(IDC_BTN_DGUS_SEND);
  EXPECT_EQ(DeviceReceives(10), "5A A5 07 82 10 00 00 64 00 C8");
  EXPECT_EQ(SentCounter(), u"10");
}

TEST_F(DgusPageTest, PickedScreenIsPreviewedAndSentOnlyBySwitch) {
  OpenPort();
  Type(IDC_EDIT_DGUS_HEAD, "5A A5");
  // Three presses pass through screens 1 and 2, and the preview ends on the last one picked.
  PickScreenWithKey(Qt::Key_Down, 3);
  EXPECT_EQ(ScreenShown(), 3);
  EXPECT_EQ(Preview(), u"5A A5 04 80 03 00 03 ");
  // Waiting a while is what shows that picking sends nothing; an immediate read could miss a frame
  // still on its way.
  EXPECT_EQ(DeviceReceivesWithin(300), "");
  EXPECT_EQ(SentCounter(), u"0");

  Click(IDC_BTN_DGUS_SWITCH);
  EXPECT_EQ(DeviceReceives(7), "5A A5 04 80 03 00 03");
  EXPECT_EQ(Page().m_nSentTotal, 7);
  EXPECT_EQ(SentCounter(), u"7");
}

TEST_F(DgusPageTest, SendBuildsItsOwnFrameAfterAScreenPreview) {
  OpenPort();
  TypeFields("5A A5", "82", "1000");
  Type(IDC_EDIT_DGUS_CONTENT, "AB");
  PickScreenWithKey(Qt::Key_Down);
  ASSERT_EQ(Preview(), u"5A A5 04 80 03 00 01 ");
  // The preview holds the screen frame at this point, so the send has to build again from the
  // edits rather than send what was previewed last.
  Click(IDC_BTN_DGUS_SEND);
  EXPECT_EQ(Preview(), u"5A A5 05 82 10 00 41 42 ");
  EXPECT_EQ(DeviceReceives(8), "5A A5 05 82 10 00 41 42");
}

TEST_F(DgusPageTest, StepButtonsStopAtBothEndsOfTheList) {
  OpenPort();
  Type(IDC_EDIT_DGUS_HEAD, "5A A5");
  struct Step {
    const char* name;
    Qt::Key pickFirst;  // Qt::Key_unknown: no pick
    int button;
    int screen;
    const char* sent;
  };
  // Each row starts from the screen the row before left, so the order matters: End gives 255, the
  // step down gives 254, Home gives 0 and the step up gives 1. At both ends the button still sends
  // a frame, for the screen that stays.
  const Step steps[] = {
      {"++ at 255 stays", Qt::Key_End, IDC_BTN_DGUS_NEXT, 255, "5A A5 04 80 03 00 FF"},
      {"- - from 255", Qt::Key_unknown, IDC_BTN_DGUS_PREV, 254, "5A A5 04 80 03 00 FE"},
      {"- - at 0 stays", Qt::Key_Home, IDC_BTN_DGUS_PREV, 0, "5A A5 04 80 03 00 00"},
      {"++ from 0", Qt::Key_unknown, IDC_BTN_DGUS_NEXT, 1, "5A A5 04 80 03 00 01"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.pickFirst != Qt::Key_unknown) PickScreenWithKey(s.pickFirst);
    Click(s.button);
    EXPECT_EQ(ScreenShown(), s.screen);
    EXPECT_EQ(Page().m_nScreen, s.screen);
    EXPECT_EQ(DeviceReceives(7), s.sent);
  }
  // Four frames of 7 bytes, counting the two sent without a change of screen.
  EXPECT_EQ(SentCounter(), u"28");
}

TEST_F(DgusPageTest, FixedFramesReachTheDevice) {
  OpenPort();
  struct Case {
    const char* name;
    QString header;
    int button;
    const char* sent;
  };
  const Case cases[] = {
      {"clear curve", "5A A5", IDC_BTN_DGUS_CLEARCURVE, "5A A5 03 80 EB 55"},
      {"version", "5A A5", IDC_BTN_DGUS_VERSION, "5A A5 03 81 00 01"},
      {"clear curve, empty header", "", IDC_BTN_DGUS_CLEARCURVE, "03 80 EB 55"},
      {"version, empty header", "", IDC_BTN_DGUS_VERSION, "03 81 00 01"},
      {"switch to 0, empty header", "", IDC_BTN_DGUS_SWITCH, "04 80 03 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Retype(IDC_EDIT_DGUS_HEAD, c.header);
    Click(c.button);
    const std::string sent = c.sent;
    // Hex text takes three characters a byte, less the blank after the last one: the 17 characters
    // of "5A A5 03 80 EB 55" give 18 / 3 = 6 bytes to read.
    EXPECT_EQ(DeviceReceives((sent.size() + 1) / 3), sent);
    EXPECT_EQ(qvtest::ToUtf8(Preview()), sent + " ");
  }
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DgusPageTest, PortClosedEveryButtonPreviewsItsFrameThenRefuses) {
  TypeFields("5A A5", "82", "1000");
  Type(IDC_EDIT_DGUS_CONTENT, "AB");
  // A value no send has written, so a refused send that touched the counter would show.
  dlg->m_editTxCount.SetWindowText(u"5");
  struct Case {
    const char* name;
    int button;
    std::u16string_view preview;
  };
  // The list selection moves even though the sends are refused: "++" goes from 0 to 1, and "- -"
  // brings it back to 0, so these two rows depend on their order.
  const Case cases[] = {
      {"send", IDC_BTN_DGUS_SEND, u"5A A5 05 82 10 00 41 42 "},
      {"switch", IDC_BTN_DGUS_SWITCH, u"5A A5 04 80 03 00 00 "},
      {"++", IDC_BTN_DGUS_NEXT, u"5A A5 04 80 03 00 01 "},
      {"- -", IDC_BTN_DGUS_PREV, u"5A A5 04 80 03 00 00 "},
      {"clear curve", IDC_BTN_DGUS_CLEARCURVE, u"5A A5 03 80 EB 55 "},
      {"version", IDC_BTN_DGUS_VERSION, u"5A A5 03 81 00 01 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the size of 1 below means this click alone raised one box.
    boxes.Clear();
    Click(c.button);
    EXPECT_EQ(Preview(), c.preview);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], kPortClosed);
    EXPECT_EQ(SentCounter(), u"5");
    EXPECT_EQ(Page().m_nSentTotal, 0);
  }
}

// The sent counter shows the total of the page that sent last; this page
// keeps its own total whatever another page wrote there meanwhile.
// (Real sends from the other pages in between: sent_counter_test.cpp.)
TEST_F(DgusPageTest, SentCounterShowsThisPagesOwnRunningTotal) {
  OpenPort();
  Type(IDC_EDIT_DGUS_HEAD, "5A A5");
  Click(IDC_BTN_DGUS_SWITCH);
  EXPECT_EQ(SentCounter(), u"7");
  Click(IDC_BTN_DGUS_SWITCH);
  EXPECT_EQ(SentCounter(), u"14");
  dlg->m_editTxCount.SetWindowText(u"3");  // another page's own total
  Click(IDC_BTN_DGUS_SWITCH);
  // The total goes from 14 to 21, not from the 3 written over it, which would have given 10.
  EXPECT_EQ(SentCounter(), u"21");
  EXPECT_EQ(Page().m_nSentTotal, 21);
  // Reads all three frames, which also empties the terminal before the port is closed; 21 bytes
  // make 62 characters of hex text.
  EXPECT_EQ(DeviceReceives(21).size(), 21u * 3 - 1);

  // Opening the port starts the total again.
  QTest::mouseClick(qobject_cast<QAbstractButton*>(dlg->GetDlgItem(res::IDC_BTN_OPEN)->GetWidget()),
                    Qt::LeftButton);
  // The click above closed the port, so this one opens it again.
  OpenPort();
  EXPECT_EQ(Page().m_nSentTotal, 0);
  EXPECT_EQ(SentCounter(), u"0");
  Click(IDC_BTN_DGUS_SWITCH);
  EXPECT_EQ(SentCounter(), u"7");
}

TEST_F(DgusPageTest, PastedContentOverTheLimitIsEmptied) {
  TypeFields("5A A5", "82", "1000");
  struct Case {
    const char* name;
    int length;
    bool refused;
    std::u16string_view hint;
  };
  // Header, length, command and address add 6 bytes, so 8092 characters give 8098. One character
  // more is refused, and the hint falls back to the 6 bytes of a frame without content.
  const Case cases[] = {
      {"8092 characters stay", 8092, false, u"待发送字符个数: 8098"},
      {"8093 characters are emptied", 8093, true, u"待发送字符个数: 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Clear();
    // Removes the content left by the case before, since a paste adds to what is there.
    Retype(IDC_EDIT_DGUS_CONTENT, "");
    Paste(IDC_EDIT_DGUS_CONTENT, QString(c.length, QChar('A')));
    if (c.refused) {
      ASSERT_EQ(boxes.Texts().size(), 1u);
      EXPECT_EQ(boxes.Texts()[0], u"发送的内容太长，请不超过8092字节");
      // Both the edit and the page's own copy of the text must be empty, or a later build could
      // still use the refused content.
      EXPECT_TRUE(Widget<QPlainTextEdit>(IDC_EDIT_DGUS_CONTENT)->toPlainText().isEmpty());
      EXPECT_TRUE(Page().m_strContent.empty());
      EXPECT_EQ(Preview(), u"5A A5 03 82 10 00 ");
    } else {
      EXPECT_TRUE(boxes.Texts().empty());
      EXPECT_EQ(Widget<QPlainTextEdit>(IDC_EDIT_DGUS_CONTENT)->toPlainText().size(), c.length);
    }
    EXPECT_EQ(Hint(), c.hint);
  }
}

// 8092 double-byte characters are within the content limit but make a frame
// of more than 8192 bytes: the frame is refused whole, with its length shown
// instead of a preview and in a message box at a send.
TEST_F(DgusPageTest, FrameBeyondTheBufferIsNeverSent) {
  OpenPort();
  TypeFields("5A A5", "82", "1000");
  Paste(IDC_EDIT_DGUS_CONTENT, QString(8092, QChar(u'中')));
  // Two bytes for each of the 8092 characters make 16184, and the 6 bytes around them give 16190.
  const std::u16string_view tooLong = u"DGUS帧长16190字节，超过了8192字节，不能发送";
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(Preview(), tooLong);
  // A refused frame counts as length 0, in the hint as in m_nFrameLen below.
  EXPECT_EQ(Hint(), u"待发送字符个数: 0");

  Click(IDC_BTN_DGUS_SEND);
  // The paste raised no box, so this one comes from the send.
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], tooLong);
  EXPECT_EQ(DeviceReceivesWithin(300), "");
  EXPECT_EQ(SentCounter(), u"0");
  EXPECT_EQ(Page().m_nFrameLen, 0);

  // The fixed frames still go out.
  Click(IDC_BTN_DGUS_VERSION);
  EXPECT_EQ(DeviceReceives(6), "5A A5 03 81 00 01");
  EXPECT_EQ(SentCounter(), u"6");
}

}  // namespace
