// SPDX-License-Identifier: GPL-3.0-or-later
// Message maps: rows of like controls bound to one handler that takes the
// row, next to the other handler shapes of the same table.
#include "platform/gui/message_map.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

constexpr int IDC_FIRST_EDIT = 300;  // the edits of rows 0..2 are 300, 302, 304
constexpr int IDC_FIRST_BOX = 301;   // the boxes of rows 0..2 are 301, 303, 305

class RowWindow {
 public:
  std::vector<int> edited, clicked;
  std::vector<UINT_PTR> timers;
  int plainClicks = 0;

  bool Dispatch(const Message& msg);

 private:
  void OnEdited(int row) { edited.push_back(row); }
  void OnBoxClicked(int row) { clicked.push_back(row); }
  void OnTimer(UINT_PTR id) { timers.push_back(id); }
  void OnPlainClick() { ++plainClicks; }
  static const MessageMapEntry<RowWindow> kMessageMap[];
};

// The rows are listed out of order on purpose: the handler gets the row the
// map names, not the place of the map row or anything from the control id.
const MessageMapEntry<RowWindow> RowWindow::kMessageMap[] = {
    {EN_CHANGE, IDC_FIRST_EDIT + 4, &RowWindow::OnEdited, 2},
    {EN_CHANGE, IDC_FIRST_EDIT, &RowWindow::OnEdited, 0},
    {EN_CHANGE, IDC_FIRST_EDIT + 2, &RowWindow::OnEdited, 1},
    {BN_CLICKED, IDC_FIRST_BOX, &RowWindow::OnBoxClicked, 0},
    {BN_CLICKED, IDC_FIRST_BOX + 2, &RowWindow::OnBoxClicked, 1},
    {BN_CLICKED, IDC_FIRST_BOX + 4, &RowWindow::OnBoxClicked, 2},
    {BN_CLICKED, 400, &RowWindow::OnPlainClick},
    {WM_TIMER, 0, &RowWindow::OnTimer},
};

bool RowWindow::Dispatch(const Message& msg) {
  LRESULT result = 0;
  return DispatchThroughMap(this, kMessageMap, msg, result);
}

TEST(MessageMapRows, EachControlReachesTheSharedHandlerWithItsRow) {
  RowWindow w;
  struct Case {
    const char* name;
    Message msg;
  } const cases[] = {
      {"edit row 1", {EN_CHANGE, IDC_FIRST_EDIT + 2, 0, 0}},
      {"edit row 2", {EN_CHANGE, IDC_FIRST_EDIT + 4, 0, 0}},
      {"edit row 0", {EN_CHANGE, IDC_FIRST_EDIT, 7, 9}},  // wParam/lParam are not the row
      {"box row 2", {BN_CLICKED, IDC_FIRST_BOX + 4, 0, 0}},
      {"box row 0", {BN_CLICKED, IDC_FIRST_BOX, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(w.Dispatch(c.msg));
  }
  EXPECT_EQ(w.edited, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(w.clicked, (std::vector<int>{2, 0}));
  EXPECT_EQ(w.plainClicks, 0);
}

TEST(MessageMapRows, OtherShapesKeepTheirArgumentsBesideRowHandlers) {
  RowWindow w;
  EXPECT_TRUE(w.Dispatch({WM_TIMER, 0, 42, 0}));
  EXPECT_TRUE(w.Dispatch({BN_CLICKED, 400, 0, 0}));
  EXPECT_EQ(w.timers, (std::vector<UINT_PTR>{42}));
  EXPECT_EQ(w.plainClicks, 1);
  EXPECT_TRUE(w.edited.empty());
  EXPECT_TRUE(w.clicked.empty());
  // A notification of the right kind from a control without a map row, and a
  // control's other notification, reach nothing.
  EXPECT_FALSE(w.Dispatch({EN_CHANGE, IDC_FIRST_EDIT + 6, 0, 0}));
  EXPECT_FALSE(w.Dispatch({EN_CHANGE, IDC_FIRST_BOX, 0, 0}));
  EXPECT_TRUE(w.edited.empty());
}

}  // namespace
