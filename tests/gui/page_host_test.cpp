// The sending pages on a fake host instead of the main window: what each page
// asks of the window that holds it (send::PageHost) and nothing else, with a
// clock the test sets and a port that is open or closed at will.
#include "send/page_host.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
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

// Records every call a page makes.
class FakePageHost : public send::PageHost {
 public:
  bool portOpen = true;
  ClockFields clock{2026, 1, 2, 3, 4, 5};
  std::string transmitted;
  std::vector<int> totalsShown;
  std::vector<CString> hints;
  std::vector<unsigned> timedSendStarts;
  int timedSendStops = 0;

  bool PortOpen() const override { return portOpen; }
  ClockFields Clock() const override { return clock; }
  void Transmit(std::span<const std::uint8_t> bytes) override {
    transmitted.append(bytes.begin(), bytes.end());
  }
  void ShowSentTotal(int total) override { totalsShown.push_back(total); }
  void ShowHint(std::u16string_view text) override { hints.emplace_back(text); }
  void StartTimedSend(unsigned periodMs) override { timedSendStarts.push_back(periodMs); }
  void StopTimedSend() override { ++timedSendStops; }
};

void Click(CDialog& page, int id) {
  QTest::mouseClick(page.GetDlgItem(id)->GetWidget(), Qt::LeftButton);
}

class PageHostTest : public ::testing::Test {
 public:
  void SetUp() override { qvtest::App(); }

  // A page of type P on the fake host, created as a window of its own.
  template <class P>
  std::unique_ptr<P> MakePage() {
    auto page = std::make_unique<P>(host);
    EXPECT_TRUE(page->Create());
    page->ShowWindow(SW_SHOW);
    return page;
  }

  FakePageHost host;
};

TEST_F(PageHostTest, TheSingleSendPrefixTakesTheHostsClockAndTheHintShowsWhatWent) {
  auto page = MakePage<CTab1Diag>();
  page->m_strSendText = u"hi";
  page->m_bInsert = 1;
  page->m_strInsert = u"%Y-%M-%D %h:%m:%s #%C ";
  page->UpdateData(FALSE);

  Click(*page, res::tab1::IDC_BTN_SEND);
  Click(*page, res::tab1::IDC_BTN_SEND);

  EXPECT_EQ(host.transmitted, "2026-01-02 03:04:05 #1 hi2026-01-02 03:04:05 #2 hi");
  EXPECT_EQ(host.totalsShown, (std::vector<int>{25, 50}));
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
  EXPECT_FALSE(page->GetDlgItem(res::tab1::IDC_BTN_SEND)->GetWidget()->isEnabled());

  // The port closes: the page ends its own timed send, once.
  page->EndTimedSend();
  page->EndTimedSend();
  EXPECT_EQ(host.timedSendStops, 1);
  EXPECT_EQ(static_cast<CButton*>(page->GetDlgItem(res::tab1::IDC_CHECK_AUTOSEND))->GetCheck(), 0);
  EXPECT_TRUE(page->GetDlgItem(res::tab1::IDC_BTN_SEND)->GetWidget()->isEnabled());
  EXPECT_TRUE(page->GetDlgItem(res::tab1::IDC_EDIT_PERIOD)->GetWidget()->isEnabled());
  page->DestroyWindow();
}

// Each page's send button with the host's port closed: the page says so and
// hands the host nothing.
struct ClosedPortCase {
  const char* name;
  std::function<std::unique_ptr<CDialog>(PageHostTest&)> make;
  int sendButton;
  friend void PrintTo(const ClosedPortCase& c, std::ostream* os) { *os << c.name; }
};

class ClosedPortTest : public PageHostTest, public ::testing::WithParamInterface<ClosedPortCase> {};

TEST_P(ClosedPortTest, SendsNothingAndSaysToOpenThePort) {
  host.portOpen = false;
  std::unique_ptr<CDialog> page = GetParam().make(*this);
  qvtest::MessageBoxRecorder boxes;

  Click(*page, GetParam().sendButton);

  EXPECT_EQ(boxes.Texts(), std::vector<CString>{u"请先打开串口，然后才能发送"});
  EXPECT_EQ(host.transmitted, "");
  EXPECT_TRUE(host.totalsShown.empty());
  page->DestroyWindow();
}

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

}  // namespace
