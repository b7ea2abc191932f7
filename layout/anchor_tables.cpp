// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout/anchor_tables.h"

#include "res/resource_ids.h"
#include "res/resource_ids_pages.h"

namespace layout {

namespace {

// These four rules keep an edge at its registered distance from one side of the client area. As a
// left or top rule, kLeft and kTop hold a control in place, since the client area starts at 0.
constexpr EdgeRule kLeft = OffsetOf(EDGE_LEFT);
constexpr EdgeRule kTop = OffsetOf(EDGE_TOP);
// As the left rule with kKeepWidth this moves a control along with the right side; as the right
// rule beside kLeft it stretches it. When the client area grows from 600 to 700, a button at 500
// moves to 600, while an edit from 10 to 590 then reaches from 10 to 690.
constexpr EdgeRule kRight = OffsetOf(EDGE_RIGHT);
// Works like kRight, but vertically: as a top rule with kKeepHeight it moves the control, as a
// bottom rule beside kTop it stretches it. DialogLayoutWindow::ClientRect takes any reserved strip
// off the bottom first, so the distance is measured from above that strip.
constexpr EdgeRule kBottom = OffsetOf(EDGE_BOTTOM);

namespace main_window {

using namespace res;

// The tab control keeps its height at the bottom and follows the width; the
// receive area grows both ways down to the middle line; the port settings
// follow the right edge and spread over the height of the middle vertical
// line; the buttons above the receive area keep their places along its width.
constexpr AnchorRow kRows[] = {
    {IDC_TAB_PAGES, kLeft, kBottom, kRight, kKeepHeight},
    {IDC_MAIN_LINE_TOP, kLeft, kTop, kRight, kKeepHeight},
    {IDC_MAIN_LINE_MIDDLE, kLeft, kBottom, kRight, kBottom},
    {IDC_MAIN_LINE_LEFT, kLeft, kTop, kKeepWidth, kBottom},
    {IDC_MAIN_LINE_VMIDDLE, kRight, kTop, kKeepWidth, kBottom},
    {IDC_MAIN_LINE_RIGHT, kRight, kTop, kKeepWidth, OffsetOf(EDGE_TOP, IDC_TAB_PAGES)},
    {IDC_MAIN_LABEL_RECV, kLeft, kTop, kKeepWidth, kKeepHeight},
    {IDC_MAIN_LABEL_CONFIG, kRight, kTop, kKeepWidth, kKeepHeight},
    {IDC_MAIN_LABEL_SEND, kLeft, kBottom, kKeepWidth, kKeepHeight},
    {IDC_BTN_OPEN, kRight, ScaleOf(EDGE_BOTTOM, IDC_MAIN_LINE_VMIDDLE), kKeepWidth, kKeepHeight},
    {IDC_MAIN_LABEL_PORTOP, OffsetOf(EDGE_LEFT, IDC_BTN_OPEN), OffsetOf(EDGE_TOP, IDC_BTN_OPEN),
     kKeepWidth, kKeepHeight},
    {IDC_COMBO_PARITY, kRight, ScaleOf(EDGE_BOTTOM, IDC_MAIN_LINE_VMIDDLE), kKeepWidth,
     kKeepHeight},
    {IDC_MAIN_LABEL_PARITY, kRight, ScaleOf(EDGE_BOTTOM, IDC_MAIN_LINE_VMIDDLE), kKeepWidth,
     kKeepHeight},
    {IDC_COMBO_STOPBITS, kRight, ScaleOf(EDGE_BOTTOM, IDC_MAIN_LINE_VMIDDLE), kKeepWidth,
     kKeepHeight},
    {IDC_MAIN_LABEL_STOPBITS, kRight, ScaleOf(EDGE_BOTTOM, IDC_MAIN_LINE_VMIDDLE), kKeepWidth,
     kKeepHeight},
    {IDC_COMBO_DATABITS, kRight, ScaleOf(EDGE_BOTTOM, IDC_MAIN_LINE_VMIDDLE), kKeepWidth,
     kKeepHeight},
    {IDC_MAIN_LABEL_DATABITS, kRight, ScaleOf(EDGE_BOTTOM, IDC_MAIN_LINE_VMIDDLE), kKeepWidth,
     kKeepHeight},
    {IDC_COMBO_BAUD, kRight, ScaleOf(EDGE_BOTTOM, IDC_MAIN_LINE_VMIDDLE), kKeepWidth, kKeepHeight},
    {IDC_MAIN_LABEL_BAUD, kRight, ScaleOf(EDGE_BOTTOM, IDC_MAIN_LINE_VMIDDLE), kKeepWidth,
     kKeepHeight},
    {IDC_COMBO_PORT, kRight, ScaleOf(EDGE_BOTTOM, IDC_MAIN_LINE_VMIDDLE), kKeepWidth, kKeepHeight},
    {IDC_MAIN_LABEL_PORT, OffsetOf(EDGE_LEFT, IDC_COMBO_PORT), OffsetOf(EDGE_TOP, IDC_COMBO_PORT),
     kKeepWidth, kKeepHeight},
    {IDC_EDIT_RECV, kLeft, kTop, kRight, OffsetOf(EDGE_TOP, IDC_MAIN_LINE_MIDDLE)},
    {IDC_BTN_LOGSET, ScaleOf(EDGE_RIGHT, IDC_EDIT_RECV), kTop, kKeepWidth, kKeepHeight},
    {IDC_CHECK_LOG, ScaleOf(EDGE_RIGHT, IDC_EDIT_RECV), kTop, kKeepWidth, kKeepHeight},
    {IDC_BTN_CLEAR, ScaleOf(EDGE_RIGHT, IDC_EDIT_RECV), kTop, kKeepWidth, kKeepHeight},
    {IDC_BTN_PAUSE, ScaleOf(EDGE_RIGHT, IDC_EDIT_RECV), kTop, kKeepWidth, kKeepHeight},
    {IDC_CHECK_HEXDISP, ScaleOf(EDGE_RIGHT, IDC_EDIT_RECV), kTop, kKeepWidth, kKeepHeight},
    {IDC_EDIT_RXCOUNT, kLeft, kTop, kKeepWidth, kKeepHeight},
    {IDC_EDIT_TXCOUNT, kLeft, kBottom, kKeepWidth, kKeepHeight},
    {IDC_MAIN_LABEL_HINT, kLeft, kBottom, kKeepWidth, kKeepHeight},
    {IDC_EDIT_HINT, OffsetOf(EDGE_LEFT, IDC_MAIN_LABEL_HINT), kBottom, kRight, kKeepHeight},
};

}  // namespace main_window

namespace tab1 {

using namespace res::tab1;

// IDC_STATIC_INSERTHELP and IDC_CHECK_INSERT come before IDC_EDIT_INSERT because its edges refer
// to them: its left stays put with the check box, and its right follows the help control, so it
// takes up the extra width. The send button has both side edges tied to the right, which keeps its
// width just as kKeepWidth would. The automatic send check box and the period edit scale their
// left edges: at 150 and 300 in a width of 600 they go to 200 and 400 in a width of 800.
constexpr AnchorRow kRows[] = {
    {IDC_STATIC_INSERTHELP, kRight, kTop, kKeepWidth, kKeepHeight},
    {IDC_CHECK_INSERT, kLeft, kTop, kKeepWidth, kKeepHeight},
    {IDC_EDIT_INSERT, OffsetOf(EDGE_LEFT, IDC_CHECK_INSERT), OffsetOf(EDGE_TOP, IDC_CHECK_INSERT),
     OffsetOf(EDGE_LEFT, IDC_STATIC_INSERTHELP), kKeepHeight},
    {IDC_BTN_SEND, kRight, kBottom, kRight, kKeepHeight},
    {IDC_EDIT_SENDTEXT, kLeft, OffsetOf(EDGE_BOTTOM, IDC_CHECK_INSERT), kRight, kBottom},
    {IDC_CHECK_HEXSEND, kLeft, kBottom, kKeepWidth, kKeepHeight},
    {IDC_CHECK_AUTOSEND, ScaleOf(EDGE_LEFT), kBottom, kKeepWidth, kKeepHeight},
    {IDC_EDIT_PERIOD, ScaleOf(EDGE_LEFT), kBottom, kKeepWidth, kKeepHeight},
    {IDC_STATIC_PERIOD, OffsetOf(EDGE_LEFT, IDC_EDIT_PERIOD), kBottom, kKeepWidth, kKeepHeight},
};

}  // namespace tab1

namespace tab2 {

using namespace res::tab2;

// The divider keeps its relative place across the width; the left edits
// stretch up to it and the right edits from it to the right edge; the ten
// rows spread over the height; each row's check boxes and send button ride
// on its edit.
constexpr AnchorRow LeftEdit(int cmd) {
  // The top's distance from the page bottom scales with the page height: 100 above the bottom of a
  // page 200 high becomes 150 at a height of 300. The right edge scales with the divider, whose
  // own width is kept, so the gap between them stays the same and the edit grows as the divider
  // moves.
  return {cmd, kLeft, ScaleOf(EDGE_BOTTOM), ScaleOf(EDGE_RIGHT, IDC_MULTI_DIVIDER), kKeepHeight};
}
// Keeps its gaps to the divider and to the right side. If the page widens from 600 to 800 and the
// divider goes from 300 to 400, an edit from 310 to 580 becomes one from 410 to 780.
constexpr AnchorRow RightEdit(int cmd) {
  return {cmd, OffsetOf(EDGE_LEFT, IDC_MULTI_DIVIDER), ScaleOf(EDGE_BOTTOM), kRight, kKeepHeight};
}
// Only the top depends on the edit; the check box stays at the left side of the page, whatever the
// width.
constexpr AnchorRow LeftHex(int hex, int cmd) {
  return {hex, kLeft, OffsetOf(EDGE_TOP, cmd), kKeepWidth, kKeepHeight};
}
// Here the left edge follows the divider instead of the page, as the left edge of RightEdit does,
// so the check box and its edit shift together.
constexpr AnchorRow RightHex(int hex, int cmd) {
  return {hex, OffsetOf(EDGE_LEFT, IDC_MULTI_DIVIDER), OffsetOf(EDGE_TOP, cmd), kKeepWidth,
          kKeepHeight};
}
// Serves both columns, because it refers to the right edge of whichever edit it is given. The
// button is pushed along as that edit stretches, and it moves up or down with the edit's top.
constexpr AnchorRow Send(int send, int cmd) {
  return {send, OffsetOf(EDGE_RIGHT, cmd), OffsetOf(EDGE_TOP, cmd), kKeepWidth, kKeepHeight};
}
// Refers to the send button and not to the edit, so a row forms a chain: the edit is placed first,
// then its button, then this check box.
constexpr AnchorRow CrLf(int crlf, int send) {
  return {crlf, OffsetOf(EDGE_LEFT, send), OffsetOf(EDGE_TOP, send), kKeepWidth, kKeepHeight};
}

// The order of the rows carries the dependencies. The divider comes first because both columns
// refer to it, the page count precedes the page number and that precedes its label, and in each
// column the edits precede the hex boxes and send buttons, which precede the CR/LF boxes. A new
// row has to go below every control it names.
constexpr AnchorRow kRows[] = {
    {IDC_MULTI_DIVIDER, ScaleOf(EDGE_LEFT), kTop, kKeepWidth, kBottom},
    {IDC_MULTI_PAGECOUNT, kRight, kTop, kKeepWidth, kKeepHeight},
    {IDC_MULTI_LAST, kRight, ScaleOf(EDGE_BOTTOM), kKeepWidth, kKeepHeight},
    {IDC_MULTI_FIRST, kRight, ScaleOf(EDGE_BOTTOM), kKeepWidth, kKeepHeight},
    {IDC_MULTI_PREV, kRight, ScaleOf(EDGE_BOTTOM), kKeepWidth, kKeepHeight},
    {IDC_MULTI_NEXT, kRight, ScaleOf(EDGE_BOTTOM), kKeepWidth, kKeepHeight},
    {IDC_MULTI_PAGE, ScaleOf(EDGE_LEFT, IDC_MULTI_PAGECOUNT), kTop, kKeepWidth, kKeepHeight},
    {IDC_MULTI_PAGELABEL, OffsetOf(EDGE_LEFT, IDC_MULTI_PAGE), kTop, kKeepWidth, kKeepHeight},
    {IDC_MULTI_CMDHEAD_R, ScaleOf(EDGE_RIGHT), kTop, kKeepWidth, kKeepHeight},
    {IDC_MULTI_CRLFHEAD_R, kRight, kTop, kKeepWidth, kKeepHeight},
    {IDC_MULTI_HEXHEAD_R, ScaleOf(EDGE_RIGHT), kTop, kKeepWidth, kKeepHeight},
    {IDC_MULTI_HEXHEAD_L, kLeft, kTop, kKeepWidth, kKeepHeight},
    {IDC_MULTI_CMDHEAD_L, ScaleOf(EDGE_LEFT), kTop, kKeepWidth, kKeepHeight},
    {IDC_MULTI_CRLFHEAD_L, OffsetOf(EDGE_LEFT, IDC_MULTI_DIVIDER), kTop, kKeepWidth, kKeepHeight},
    LeftEdit(IDC_MULTI_CMD4),
    LeftEdit(IDC_MULTI_CMD3),
    LeftEdit(IDC_MULTI_CMD2),
    LeftEdit(IDC_MULTI_CMD1),
    LeftEdit(IDC_MULTI_CMD0),
    LeftHex(IDC_MULTI_HEX4, IDC_MULTI_CMD4),
    LeftHex(IDC_MULTI_HEX3, IDC_MULTI_CMD3),
    LeftHex(IDC_MULTI_HEX2, IDC_MULTI_CMD2),
    LeftHex(IDC_MULTI_HEX1, IDC_MULTI_CMD1),
    LeftHex(IDC_MULTI_HEX0, IDC_MULTI_CMD0),
    Send(IDC_MULTI_SEND0, IDC_MULTI_CMD0),
    Send(IDC_MULTI_SEND1, IDC_MULTI_CMD1),
    Send(IDC_MULTI_SEND2, IDC_MULTI_CMD2),
    Send(IDC_MULTI_SEND3, IDC_MULTI_CMD3),
    Send(IDC_MULTI_SEND4, IDC_MULTI_CMD4),
    CrLf(IDC_MULTI_CRLF0, IDC_MULTI_SEND0),
    CrLf(IDC_MULTI_CRLF1, IDC_MULTI_SEND1),
    CrLf(IDC_MULTI_CRLF2, IDC_MULTI_SEND2),
    CrLf(IDC_MULTI_CRLF3, IDC_MULTI_SEND3),
    CrLf(IDC_MULTI_CRLF4, IDC_MULTI_SEND4),
    RightEdit(IDC_MULTI_CMD9),
    RightEdit(IDC_MULTI_CMD8),
    RightEdit(IDC_MULTI_CMD7),
    RightEdit(IDC_MULTI_CMD6),
    RightEdit(IDC_MULTI_CMD5),
    RightHex(IDC_MULTI_HEX9, IDC_MULTI_CMD9),
    RightHex(IDC_MULTI_HEX8, IDC_MULTI_CMD8),
    RightHex(IDC_MULTI_HEX7, IDC_MULTI_CMD7),
    RightHex(IDC_MULTI_HEX6, IDC_MULTI_CMD6),
    RightHex(IDC_MULTI_HEX5, IDC_MULTI_CMD5),
    Send(IDC_MULTI_SEND5, IDC_MULTI_CMD5),
    Send(IDC_MULTI_SEND6, IDC_MULTI_CMD6),
    Send(IDC_MULTI_SEND7, IDC_MULTI_CMD7),
    Send(IDC_MULTI_SEND8, IDC_MULTI_CMD8),
    Send(IDC_MULTI_SEND9, IDC_MULTI_CMD9),
    CrLf(IDC_MULTI_CRLF5, IDC_MULTI_SEND5),
    CrLf(IDC_MULTI_CRLF6, IDC_MULTI_SEND6),
    CrLf(IDC_MULTI_CRLF7, IDC_MULTI_SEND7),
    CrLf(IDC_MULTI_CRLF8, IDC_MULTI_SEND8),
    CrLf(IDC_MULTI_CRLF9, IDC_MULTI_SEND9),
};

}  // namespace tab2

namespace tab3 {

using namespace res::tab3;

// The instruction and address labels shift in proportion to the width, and each edit is tied to
// the right edge of its label so the pair stays together. The content edit takes up growth in both
// directions. The horizontal line stays at its height, so the check box tied to it stays too,
// while the vertical line hangs from it and stretches to the bottom. The next and previous buttons
// take their top from the switch button and so move with the bottom of the page.
constexpr AnchorRow kRows[] = {
    {IDC_STATIC_DGUS_HEAD, kLeft, kTop, kKeepWidth, kKeepHeight},
    {IDC_EDIT_DGUS_HEAD, OffsetOf(EDGE_RIGHT, IDC_STATIC_DGUS_HEAD), kTop, kKeepWidth, kKeepHeight},
    {IDC_STATIC_DGUS_INS, ScaleOf(EDGE_LEFT), kTop, kKeepWidth, kKeepHeight},
    {IDC_EDIT_DGUS_INS, OffsetOf(EDGE_RIGHT, IDC_STATIC_DGUS_INS), kTop, kKeepWidth, kKeepHeight},
    {IDC_STATIC_DGUS_ADDR, ScaleOf(EDGE_LEFT), kTop, kKeepWidth, kKeepHeight},
    {IDC_EDIT_DGUS_ADDR, OffsetOf(EDGE_RIGHT, IDC_STATIC_DGUS_ADDR), kTop, kKeepWidth, kKeepHeight},
    {IDC_BTN_DGUS_SEND, kRight, kTop, kKeepWidth, kKeepHeight},
    {IDC_EDIT_DGUS_CONTENT, kLeft, kTop, kRight, kBottom},
    {IDC_STATIC_DGUS_NOTE, kLeft, kBottom, kKeepWidth, kKeepHeight},
    {IDC_STATIC_DGUS_FRAME, OffsetOf(EDGE_RIGHT, IDC_STATIC_DGUS_NOTE), kBottom, kKeepWidth,
     kKeepHeight},
    {IDC_BTN_DGUS_SWITCH, kRight, kBottom, kKeepWidth, kKeepHeight},
    {IDC_COMBO_DGUS_SCREEN, kRight, kBottom, kKeepWidth, kKeepHeight},
    {IDC_STATIC_DGUS_SCREEN, kRight, kBottom, kKeepWidth, kKeepHeight},
    {IDC_BTN_DGUS_CLEARCURVE, kRight, ScaleOf(EDGE_TOP), kKeepWidth, kKeepHeight},
    {IDC_BTN_DGUS_VERSION, kRight, ScaleOf(EDGE_TOP), kKeepWidth, kKeepHeight},
    {IDC_STATIC_DGUS_HLINE, kLeft, kTop, kRight, kKeepHeight},
    {IDC_CHECK_DGUS_DECVALUE, kLeft, OffsetOf(EDGE_TOP, IDC_STATIC_DGUS_HLINE), kKeepWidth,
     kKeepHeight},
    {IDC_STATIC_DGUS_VLINE, kRight, OffsetOf(EDGE_TOP, IDC_STATIC_DGUS_HLINE), kKeepWidth, kBottom},
    {IDC_BTN_DGUS_NEXT, kRight, OffsetOf(EDGE_TOP, IDC_BTN_DGUS_SWITCH), kKeepWidth, kKeepHeight},
    {IDC_BTN_DGUS_PREV, kRight, OffsetOf(EDGE_TOP, IDC_BTN_DGUS_SWITCH), kKeepWidth, kKeepHeight},
};

}  // namespace tab3

namespace help {

using namespace res::help;

// The help text widens with the page but keeps its height.
constexpr AnchorRow kRows[] = {
    {IDC_HELP_ICON, kLeft, kTop, kKeepWidth, kKeepHeight},
    {IDC_HELP_TITLE, OffsetOf(EDGE_LEFT, IDC_HELP_ICON), kTop, kKeepWidth, kKeepHeight},
    {IDC_HELP_NOTICE, kLeft, kTop, kKeepWidth, kKeepHeight},
    {IDC_EDIT_HELPTEXT, kLeft, kTop, kRight, kKeepHeight},
};

}  // namespace help

}  // namespace

// The spans point at arrays with static storage, so they stay valid for the whole run, and their
// size comes from the array itself: RegisterDialog passes on the new count when a row is added. In
// the main table the controls that others refer to, such as the tab control, the middle lines, the
// open button and the receive edit, stand above their dependents.
const std::span<const AnchorRow> kMainAnchors = main_window::kRows;
// In this and the other page tables, kDialogReference means the client area of the page registered
// with the table, not that of the main window.
const std::span<const AnchorRow> kTab1Anchors = tab1::kRows;
const std::span<const AnchorRow> kTab2Anchors = tab2::kRows;
const std::span<const AnchorRow> kTab3Anchors = tab3::kRows;
// Each top rule here is kTop and each height is kept, so a taller page only gains empty space
// below the help text.
const std::span<const AnchorRow> kHelpAnchors = help::kRows;

}  // namespace layout
