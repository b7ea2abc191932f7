// SPDX-License-Identifier: GPL-3.0-or-later
// The sending pages on a fake host instead of the main window: what each page
// asks of the window that holds it (send::PageHost) and nothing else, with a
// clock the test sets and a port that is open or closed at will.
#include "send/page_host.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dgus/tab3_diag.h"
#include "res/resource_ids_pages.h"
#include "send/tab1_diag.h"
#include "send/tab2_diag.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;

namespace {

// Records every call a page makes. Its transmit ring queues up to `room`
// bytes and reports how many it took.
class FakePageHost : public send::PageHost {
 public:
  bool portOpen = true;
  // Year, month, day, hour, minute, second. The one-digit values let a test see that a page pads
  // them to two digits.
  ClockFields clock{2026, 1, 2, 3, 4, 5};
  // Used up by each Transmit and not given back; a test sets it again to make room. SIZE_MAX
  // stands for no limit in practice.
  size_t room = SIZE_MAX;
  bool pending = false;  // what TransmitPending says
  // Bytes of all sends joined without a separator, so tests see one running stream.
  std::string transmitted;
  std::vector<int> totalsShown;
  std::vector<CString> hints;
  std::vector<unsigned> timedSendStarts;
  int timedSendStops = 0;

  bool PortOpen() const override { return portOpen; }
  ClockFields Clock() const override { return clock; }
  // Takes what fits and drops the rest. With room for 2, a command of 7 bytes leaves its first 2
  // in transmitted, sets room to 0 and returns 2.
  int Transmit(std::span<const std::uint8_t> bytes) override {
    const size_t taken = std::min(room, bytes.size());
    room -= taken;
    transmitted.append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
    return static_cast<int>(taken);
  }
  bool TransmitPending() const override { return pending; }
  void ShowSentTotal(int total) override { totalsShown.push_back(total); }
  void ShowHint(std::u16string_view text) override { hints.emplace_back(text); }
  // Only notes the period. No timer runs, so a test that wants a tick calls the page's send
  // handler itself.
  void StartTimedSend(unsigned periodMs) override { timedSendStarts.push_back(periodMs); }
  void StopTimedSend() override { ++timedSendStops; }
};

void Click(CDialog& page, int id) {
  QTest::mouseClick(page.GetDlgItem(id)->GetWidget(), Qt::LeftButton);
}

// The members are public because the case tables below build their pages from outside the class,
// through a PageHostTest reference.
class PageHostTest : public ::testing::Test {
 public:
  // Qt needs its application object before the first widget is made.
  void SetUp() override { qvtest::App(); }

  // A page of type P on the fake host, created as a window of its own.
  template <class P>
  std::unique_ptr<P> MakePage() {
    auto page = std::make_unique<P>(host);
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(page->Create());
    page->ShowWindow(SW_SHOW);
    return page;
  }

  // A new one for each test. As a member of the fixture it outlives the pages, which are locals of
  // the test bodies and hold on to it.
  FakePageHost host;
};

TEST_F(PageHostTest, TheSingleSendPrefixTakesTheHostsClockAndTheHintShowsWhatWent) {
  auto page = MakePage<CTab1Diag>();
  page->m_strSendText = u"hi";
  page->m_bInsert = 1;
  // Case matters in the pattern: %M is the month and %m the minute. %C is the number of the send,
  // starting at 1.
  page->m_strInsert = u"%Y-%M-%D %h:%m:%s #%C ";
  // Moves the members set above into the controls, as if a user had filled them in; the clicks
  // below then work on these values.
  page->UpdateData(FALSE);

  Click(*page, res::tab1::IDC_BTN_SEND);
  Click(*page, res::tab1::IDC_BTN_SEND);

  EXPECT_EQ(host.transmitted, "2026-01-02 03:04:05 #1 hi2026-01-02 03:04:05 #2 hi");
  // Each send is 25 bytes: 19 for date and time, a space, #1, a space and hi. The page reports its
  // running total, not the size of the last send.
  EXPECT_EQ(host.totalsShown, (std::vector<int>{25, 50}));
  // Stops the test here if there is no hint, because back() on an empty vector is undefined.
  ASSERT_FALSE(host.hints.empty());
  EXPECT_EQ(host.hints.back(), u"2026-01-02 03:04:05 #2 hi");
  page->DestroyWindow();
}

TEST_F(PageHostTest, TheSingleSendPageStartsAndEndsItsTimedSendThroughTheHost) {
  auto page = MakePage<CTab1Diag>();
  page->m_nPeriod = 250;
  page->UpdateData(FALSE);

  Click(*page, res::tab1::IDC_CHECK_AUTOSEND);
  EXPECT_EQ(host.timedSendStarts, std::vector<unsigned>{250});
  // While timed send runs, the button cannot be clicked.
  EXPECT_FALSE(page->GetDlgItem(res::tab1::IDC_BTN_SEND)->GetWidget()->isEnabled());

  // The port closes: the page ends its own timed send, once.
  page->EndTimedSend();
  // The second call finds no timed send running and must not reach the host, so the stop count
  // below stays at 1.
  page->EndTimedSend();
  EXPECT_EQ(host.timedSendStops, 1);
  // The page clears the check box itself, without a click, and unlocks the button and the period
  // again.
  EXPECT_EQ(static_cast<CButton*>(page->GetDlgItem(res::tab1::IDC_CHECK_AUTOSEND))->GetCheck(), 0);
  EXPECT_TRUE(page->GetDlgItem(res::tab1::IDC_BTN_SEND)->GetWidget()->isEnabled());
  EXPECT_TRUE(page->GetDlgItem(res::tab1::IDC_EDIT_PERIOD)->GetWidget()->isEnabled());
  page->DestroyWindow();
}

// Each page's send button with the host's port closed: the page says so and
// hands the host nothing.
struct ClosedPortCase {
  const char* name;
  // A function rather than a finished page, because the page needs the host of the running test,
  // which does not exist yet when the table is built.
  std::function<std::unique_ptr<CDialog>(PageHostTest&)> make;
  int sendButton;
  // Lets GoogleTest print the case by its name instead of dumping the bytes of the struct.
  friend void PrintTo(const ClosedPortCase& c, std::ostream* os) { *os << c.name; }
};

class ClosedPortTest : public PageHostTest, public ::testing::WithParamInterface<ClosedPortCase> {};

TEST_P(ClosedPortTest, SendsNothingAndSaysToOpenThePort) {
  host.portOpen = false;
  std::unique_ptr<CDialog> page = GetParam().make(*this);
  // Has to exist before the click, since it collects the message boxes that come up while it is
  // alive.
  qvtest::MessageBoxRecorder boxes;

  Click(*page, GetParam().sendButton);

  EXPECT_EQ(boxes.Texts(), std::vector<CString>{u"请先打开串口，然后才能发送"});
  EXPECT_EQ(host.transmitted, "");
  // Not even an unchanged total is written, unlike a send refused for lack of room, which does
  // show its total.
  EXPECT_TRUE(host.totalsShown.empty());
  page->DestroyWindow();
}

// The last argument turns each case's name into the end of the test's name, so names must be
// unique and made of letters, digits or underscores only. The multi-send and Dgus pages are
// clicked just as created, without anything filled in.
INSTANTIATE_TEST_SUITE_P(
    EveryPage, ClosedPortTest,
    ::testing::Values(ClosedPortCase{"SingleSend",
                                     [](PageHostTest& t) -> std::unique_ptr<CDialog> {
                                       auto page = t.MakePage<CTab1Diag>();
                                       page->m_strSendText = u"x";
                                       page->UpdateData(FALSE);
                                       return page;
                                     },
                                     res::tab1::IDC_BTN_SEND},
                      ClosedPortCase{"MultiSend",
                                     [](PageHostTest& t) -> std::unique_ptr<CDialog> {
                                       return t.MakePage<CTab2Diag>();
                                     },
                                     res::tab2::IDC_MULTI_SEND0},
                      ClosedPortCase{"Dgus",
                                     [](PageHostTest& t) -> std::unique_ptr<CDialog> {
                                       return t.MakePage<CTab3Diag>();
                                     },
                                     res::tab3::IDC_BTN_DGUS_SEND}),
    [](const auto& info) { return std::string(info.param.name); });

// A tick of timed send while an earlier send still waits for the device is
// skipped whole: nothing queued, nothing counted, no number used up. A click
// of the send button is never skipped.
TEST_F(PageHostTest, TimedSendSkipsItsTickWhileAnEarlierSendWaitsForTheDevice) {
  auto page = MakePage<CTab1Diag>();
  page->m_strSendText = u"T";
  page->m_bInsert = 1;
  page->m_strInsert = u"#%C ";
  // The fake host starts no timer, so the period serves only to check what the page asks for.
  page->m_nPeriod = 1;
  page->UpdateData(FALSE);
  Click(*page, res::tab1::IDC_CHECK_AUTOSEND);
  ASSERT_EQ(host.timedSendStarts, std::vector<unsigned>{1});

  host.pending = true;
  // Called directly, because the button is disabled while timed send is on.
  page->OnBnClickedSend();  // the window's timer ticks
  page->OnBnClickedSend();
  EXPECT_EQ(host.transmitted, "");
  EXPECT_TRUE(host.totalsShown.empty());

  host.pending = false;
  page->OnBnClickedSend();
  // Still number 1 after two skipped ticks: a number is taken only when a send goes out.
  EXPECT_EQ(host.transmitted, "#1 T");

  Click(*page, res::tab1::IDC_CHECK_AUTOSEND);  // timed send off
  host.pending = true;
  Click(*page, res::tab1::IDC_BTN_SEND);
  // The click goes out although the host still reports bytes waiting, and it takes the next
  // number. Each send is 4 bytes, which gives the totals 4 and 8 below.
  EXPECT_EQ(host.transmitted, "#1 T#2 T");
  EXPECT_EQ(host.totalsShown, (std::vector<int>{4, 8}));
  page->DestroyWindow();
}

// Each page's send with the host's transmit ring short of room: only what
// the ring took counts, and the hint line says the send did not finish.
struct RefusedSendCase {
  const char* name;
  std::function<std::unique_ptr<CDialog>(PageHostTest&)> make;
  int sendButton;
  friend void PrintTo(const RefusedSendCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedSendTest : public PageHostTest,
                        public ::testing::WithParamInterface<RefusedSendCase> {};

// Three clicks on the same page with no room, room for two bytes and then unlimited room. The
// total must follow what Transmit returned, not the length of the command.
TEST_P(RefusedSendTest, CountsOnlyWhatWasQueuedAndSaysSo) {
  std::unique_ptr<CDialog> page = GetParam().make(*this);
  const CString refused(send::kSendNotFinished);

  host.room = 0;
  Click(*page, GetParam().sendButton);
  EXPECT_EQ(host.transmitted, "");
  // The total is shown even when nothing was taken, here as an unchanged 0.
  EXPECT_EQ(host.totalsShown, std::vector<int>{0});
  ASSERT_FALSE(host.hints.empty());
  EXPECT_EQ(host.hints.back(), refused);

  // Set again because Transmit uses it up. Two is less than any case's whole command, so this send
  // is cut short.
  host.room = 2;
  Click(*page, GetParam().sendButton);
  EXPECT_EQ(host.transmitted.size(), 2u);
  EXPECT_EQ(host.totalsShown.back(), 2);
  EXPECT_EQ(host.hints.back(), refused);

  host.room = SIZE_MAX;
  // Marks where the hints of the third click begin, as the earlier ones do hold the refusal text.
  const size_t hintsBefore = host.hints.size();
  Click(*page, GetParam().sendButton);
  // What the third click added after the 2 bytes of the second. For the multi-send case that is
  // hello with CR LF: 9 bytes in all, so whole is 7 and the total shown is 9.
  const size_t whole = host.transmitted.size() - 2;
  // Shows that the page's full command really is longer than the two bytes allowed before;
  // otherwise the second click would not have been a partial send.
  EXPECT_GT(whole, 2u);
  EXPECT_EQ(host.totalsShown.back(), static_cast<int>(2 + whole));
  // A page may leave the hint line alone after a full send, so this loop also passes with no new
  // hint. Only the refusal text must not come back.
  for (size_t i = hintsBefore; i < host.hints.size(); ++i) EXPECT_NE(host.hints[i], refused);
  page->DestroyWindow();
}

// Every page here needs a command of more than two bytes, or the second step of the test would let
// it through whole. The single-send page appears twice, once for text and once for hex.
INSTANTIATE_TEST_SUITE_P(
    EveryPage, RefusedSendTest,
    ::testing::Values(RefusedSendCase{"SingleSendText",
                                      [](PageHostTest& t) -> std::unique_ptr<CDialog> {
                                        auto page = t.MakePage<CTab1Diag>();
                                        page->m_strSendText = u"hello";
                                        page->UpdateData(FALSE);
                                        return page;
                                      },
                                      res::tab1::IDC_BTN_SEND},
                      RefusedSendCase{"SingleSendHex",
                                      [](PageHostTest& t) -> std::unique_ptr<CDialog> {
                                        auto page = t.MakePage<CTab1Diag>();
                                        page->m_bHexSend = 1;
                                        // Four bytes on the line, not the eleven characters typed.
                                        page->m_strSendText = u"01 02 03 04";
                                        page->UpdateData(FALSE);
                                        return page;
                                      },
                                      res::tab1::IDC_BTN_SEND},
                      RefusedSendCase{"MultiSend",
                                      [](PageHostTest& t) -> std::unique_ptr<CDialog> {
                                        auto page = t.MakePage<CTab2Diag>();
                                        // Row 0 of the page shown, which belongs to the send
                                        // button IDC_MULTI_SEND0 below.
                                        page->m_strRowText[0] = u"hello";
                                        page->m_bRowCrLf[0] = 1;
                                        page->UpdateData(FALSE);
                                        return page;
                                      },
                                      res::tab2::IDC_MULTI_SEND0},
                      RefusedSendCase{"Dgus",
                                      [](PageHostTest& t) -> std::unique_ptr<CDialog> {
                                        auto page = t.MakePage<CTab3Diag>();
                                        // These fields are filled in so that the page has a frame
                                        // longer than two bytes to send.
                                        page->m_strHead = u"5A A5";
                                        page->m_strIns = u"82";
                                        page->m_strAddr = u"1000";
                                        page->m_strContent = u"AB";
                                        page->UpdateData(FALSE);
                                        return page;
                                      },
                                      res::tab3::IDC_BTN_DGUS_SEND}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused text send keeps its number: the next one that goes takes it.
TEST_F(PageHostTest, ARefusedTextSendKeepsItsNumberAndItsHint) {
  auto page = MakePage<CTab1Diag>();
  page->m_strSendText = u"hi";
  page->m_bInsert = 1;
  page->m_strInsert = u"#%C ";
  page->UpdateData(FALSE);

  host.room = 0;
  Click(*page, res::tab1::IDC_BTN_SEND);
  EXPECT_EQ(host.hints.back(), CString(send::kSendNotFinished));
  host.room = SIZE_MAX;
  Click(*page, res::tab1::IDC_BTN_SEND);
  // The refused attempt left no bytes and did not use up number 1, so the send that follows
  // carries it.
  EXPECT_EQ(host.transmitted, "#1 hi");
  // The hint shows the sent text again in place of the refusal.
  EXPECT_EQ(host.hints.back(), u"#1 hi");
  page->DestroyWindow();
}

}  // namespace
