// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of the page, log and About templates: what a slip in the tables or
// in the generated rows would break in the dialogs built from them; and the
// captions that name every dialog's controls.
#include "res/templates.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control_labels.h"
#include "res/resource_ids_pages.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using namespace res;

// Returns the first control with this id, pointing into the template itself, or null when none has
// it, so callers assert before they dereference. The id -1 may repeat within a dialog, so looking
// it up would give just the first such control.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id) {
  for (const ControlTemplate& control : dialog.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

// The kinds a user can operate, which the tab stop test takes as the ones that need the style.
// There is no default label, so a compiler that checks enum switches can point out a new kind; the
// last return covers values outside the enumeration.
bool IsInteractive(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::Edit:
    case ControlKind::ComboDropList:
    case ControlKind::Tab:
      return true;
    case ControlKind::Static:
    case ControlKind::EtchedLine:
    case ControlKind::Icon:
      return false;
  }
  return false;
}

// A combo box's height in a template includes its drop-down list, which may
// hang below the dialog; only the closed box has to fit.
constexpr int kComboClosedHeight = 12;

struct DialogCase {
  const char* name;
  const DialogTemplate* dialog;
  int id;
  std::size_t controlCount;  // pages: the rows of their anchor tables
};

// Each row runs through every TEST_P below. The main dialog is absent and appears only in the
// caption test at the end. Tab2's 54 controls are ten rows of four plus fourteen others: six
// column heads, seven paging controls and the divider.
const DialogCase kDialogs[] = {
    {"Tab1", &kTab1Template, res::tab1::IDD_TAB1, 9},
    {"Tab2", &kTab2Template, res::tab2::IDD_TAB2, 54},
    {"Tab3", &kTab3Template, res::tab3::IDD_TAB3, 20},
    {"Help", &kHelpTemplate, res::help::IDD_HELP, 4},
    {"Log", &kLogTemplate, res::log_dlg::IDD_LOG, 9},
    {"About", &kAboutTemplate, res::about::IDD_ABOUTBOX, 8},
};

void PrintTo(const DialogCase& c, std::ostream* os) {
  *os << c.name;
}

class DialogTemplateTest : public testing::TestWithParam<DialogCase> {};

TEST_P(DialogTemplateTest, HasItsIdAndControlCount) {
  const DialogCase& c = GetParam();
  EXPECT_EQ(c.dialog->id, c.id);
  EXPECT_EQ(c.dialog->controls.size(), c.controlCount);
}

TEST_P(DialogTemplateTest, IdsAreUniqueWithinTheDialog) {
  std::set<int> seen;
  for (const ControlTemplate& control : GetParam().dialog->controls) {
    // -1 is the one id that may repeat; any other repeated id would make FindControl return just
    // the first of its controls.
    if (control.id == -1) continue;
    EXPECT_TRUE(seen.insert(control.id).second) << "duplicate id " << control.id;
  }
}

TEST_P(DialogTemplateTest, EveryControlLiesInsideTheDialog) {
  const DialogTemplate& dialog = *GetParam().dialog;
  for (const ControlTemplate& control : dialog.controls) {
    SCOPED_TRACE(testing::Message() << "control " << control.id);
    // Only the bottom edge uses the closed height: a list at y 100 with cy 80 in a dialog 120 high
    // passes, since 100 + 12 is within 120, where its full 180 would not. The full cy must still
    // be positive.
    const int cy = control.kind == ControlKind::ComboDropList ? kComboClosedHeight : control.cy;
    EXPECT_GT(control.cx, 0);
    EXPECT_GT(control.cy, 0);
    EXPECT_GE(control.x, 0);
    EXPECT_GE(control.y, 0);
    EXPECT_LE(control.x + control.cx, dialog.cx);
    EXPECT_LE(control.y + cy, dialog.cy);
  }
}

// Tab moves through what the user can operate and skips labels and lines.
TEST_P(DialogTemplateTest, TabStopsAreExactlyTheInteractiveControls) {
  for (const ControlTemplate& control : GetParam().dialog->controls) {
    // Comparing the two truth values checks both directions: an operable control without the style
    // fails, and so does a label with it.
    EXPECT_EQ((control.style & platform::kTabStop) != 0, IsInteractive(control.kind))
        << "control " << control.id;
  }
}

TEST_P(DialogTemplateTest, EditStylesAndItemsFitTheControlKind) {
  for (const ControlTemplate& control : GetParam().dialog->controls) {
    SCOPED_TRACE(testing::Message() << "control " << control.id);
    if (control.kind != ControlKind::ComboDropList) {
      EXPECT_TRUE(control.items.empty());
    }
    if (control.kind != ControlKind::Edit) continue;
    EXPECT_TRUE(control.text.empty());
    // A multi-line edit either wraps or scrolls sideways, never both.
    EXPECT_FALSE((control.style & platform::kWordWrap) && (control.style & platform::kAutoHScroll));
    // A single-line edit must have none of the four styles that make sense only with several
    // lines; the mask keeps those bits, so 0 means none is set.
    if (!(control.style & platform::kMultiLine)) {
      EXPECT_EQ(control.style & (platform::kWantReturn | platform::kWordWrap |
                                 platform::kAutoVScroll | platform::kVScrollBar),
                0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDialogs, DialogTemplateTest, testing::ValuesIn(kDialogs),
                         [](const testing::TestParamInfo<DialogCase>& info) {
                           // GoogleTest builds the test name from this, so a case name has to be
                           // unique and made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// Texts shown to the user, exactly as the program must show them.
constexpr int kCaption = INT_MIN;  // the dialog's own caption

struct TextCase {
  const DialogTemplate* dialog;
  int id;
  std::u16string_view text;
};

// Four log labels are found by the plain numbers 1088, 1091, 1093 and 1094; renumbering them in
// the template makes the lookup fail. The comparison is exact, so spaces count too, such as the
// one that begins the text of 1094 or the one inside "- -".
const TextCase kTexts[] = {
    {&kTab1Template, res::tab1::IDC_CHECK_HEXSEND, u"16进制发送"},
    {&kTab1Template, res::tab1::IDC_CHECK_AUTOSEND, u"定时发送"},
    {&kTab1Template, res::tab1::IDC_STATIC_PERIOD, u"定时发送周期 (ms)"},
    {&kTab1Template, res::tab1::IDC_BTN_SEND, u"发送数据"},
    {&kTab1Template, res::tab1::IDC_CHECK_INSERT, u"前插入数据"},
    {&kTab1Template, res::tab1::IDC_STATIC_INSERTHELP,
     u"（仅适用于文本发送。特殊字符格式：%C顺序数,%Y年,%M月,%D日,%h时,%m分,%s秒,%%百分号）"},

    {&kTab2Template, res::tab2::IDC_MULTI_HEXHEAD_L, u"16进制发送"},
    {&kTab2Template, res::tab2::IDC_MULTI_CMDHEAD_L, u"指令内容"},
    {&kTab2Template, res::tab2::IDC_MULTI_HEXHEAD_R, u"16进制发送"},
    {&kTab2Template, res::tab2::IDC_MULTI_CMDHEAD_R, u"指令内容"},
    {&kTab2Template, res::tab2::IDC_MULTI_FIRST, u"首页"},
    {&kTab2Template, res::tab2::IDC_MULTI_LAST, u"尾页"},
    {&kTab2Template, res::tab2::IDC_MULTI_PREV, u"上页"},
    {&kTab2Template, res::tab2::IDC_MULTI_NEXT, u"下页"},
    {&kTab2Template, res::tab2::IDC_MULTI_PAGECOUNT, u"（共10页）"},
    {&kTab2Template, res::tab2::IDC_MULTI_PAGELABEL, u"当前页:"},
    {&kTab2Template, res::tab2::IDC_MULTI_CRLFHEAD_L, u"CR/LF"},
    {&kTab2Template, res::tab2::IDC_MULTI_CRLFHEAD_R, u"CR/LF"},

    {&kTab3Template, res::tab3::IDC_STATIC_DGUS_HEAD, u"DGUS帧头（16进制）"},
    {&kTab3Template, res::tab3::IDC_BTN_DGUS_VERSION, u"获取版本号"},
    {&kTab3Template, res::tab3::IDC_STATIC_DGUS_INS, u"DGUS指令（16进制）"},
    {&kTab3Template, res::tab3::IDC_STATIC_DGUS_ADDR, u"地址（16进制）"},
    {&kTab3Template, res::tab3::IDC_STATIC_DGUS_FRAME,
     u"发送内容，文本为ASCII或汉字，数值为英文逗号隔开的十进制数值。默认发送文本数据。"},
    {&kTab3Template, res::tab3::IDC_STATIC_DGUS_NOTE, u"说明："},
    {&kTab3Template, res::tab3::IDC_BTN_DGUS_SWITCH, u"切屏"},
    {&kTab3Template, res::tab3::IDC_STATIC_DGUS_SCREEN, u"切换到第几屏"},
    {&kTab3Template, res::tab3::IDC_BTN_DGUS_CLEARCURVE, u"清除曲线"},
    {&kTab3Template, res::tab3::IDC_CHECK_DGUS_DECVALUE,
     u"发送十进制双字节无符号字数值数据，以英文逗号分隔（例如曲线数据）"},
    {&kTab3Template, res::tab3::IDC_BTN_DGUS_NEXT, u"++"},
    {&kTab3Template, res::tab3::IDC_BTN_DGUS_PREV, u"- -"},
    {&kTab3Template, res::tab3::IDC_BTN_DGUS_SEND, u"发送数据"},

    {&kLogTemplate, kCaption, u"日志对话框－仅记录字符形式，不记录16进制"},
    {&kLogTemplate, res::log_dlg::IDC_BTN_LOGBROWSE, u"..."},
    {&kLogTemplate, res::log_dlg::IDOK, u"确定"},
    {&kLogTemplate, res::log_dlg::IDCANCEL, u"取消"},
    {&kLogTemplate, 1088, u"日志文件名:"},
    {&kLogTemplate, 1091, u"每行首追加:"},
    {&kLogTemplate, 1093,
     u"（特殊字串: %Y表示年（四位数），%M表示月（两位数），%D表示日（两位数）"},
    {&kLogTemplate, 1094,
     u" %h表示时（两位数），%m表示分（两位数），%s表示秒（两位数） %C表示顺序号（8位）"},

    {&kAboutTemplate, kCaption, u"关于 Quilvane（岚雀串口）"},
    {&kAboutTemplate, res::about::IDOK, u"确定"},
    {&kAboutTemplate, res::about::IDC_ABOUT_VERSION, u"Quilvane（岚雀串口），0.1 版"},
    {&kAboutTemplate, res::about::IDC_ABOUT_NOTICE,
     u"本软件永久免费，不带网络功能，不收集任何信息，请放心使用"},
};

TEST(DialogTexts, QuotedTextsAppearExactly) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(testing::Message() << "dialog " << c.dialog->id << ", control " << c.id);
    // Has to come before the lookup: INT_MIN stands for the caption, and FindControl would search
    // the controls for it.
    if (c.id == kCaption) {
      EXPECT_EQ(std::u16string(c.dialog->caption), std::u16string(c.text));
      continue;
    }
    const ControlTemplate* control = FindControl(*c.dialog, c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(std::u16string(control->text), std::u16string(c.text));
  }
}

// The feedback line is a fixed request followed by the contact address; the
// help page repeats the About box's notice and that line.
TEST(DialogTexts, HelpNoticeRepeatsTheAboutNoticeAndFeedback) {
  const ControlTemplate* feedback = FindControl(kAboutTemplate, res::about::IDC_ABOUT_FEEDBACK);
  const ControlTemplate* notice = FindControl(kAboutTemplate, res::about::IDC_ABOUT_NOTICE);
  const ControlTemplate* help = FindControl(kHelpTemplate, res::help::IDC_HELP_NOTICE);
  ASSERT_NE(feedback, nullptr);
  ASSERT_NE(notice, nullptr);
  ASSERT_NE(help, nullptr);

  const std::u16string_view request = u"请大家协助完善软件，反馈信息请发到邮箱 ";
  // Asserted before the size check, because a text longer than the request proves that something
  // follows it only if it begins with the request.
  ASSERT_TRUE(feedback->text.starts_with(request));
  EXPECT_GT(feedback->text.size(), request.size()) << "no contact address";
  // The help text must be the notice, one full stop 。 and the feedback line with nothing else
  // between, so a change to either About text has to be made in the help page as well.
  EXPECT_EQ(std::u16string(help->text),
            std::u16string(notice->text) + u"。" + std::u16string(feedback->text));
}

TEST(DgusScreenList, HoldsOneItemPerScreenNumber) {
  const ControlTemplate* combo = FindControl(kTab3Template, res::tab3::IDC_COMBO_DGUS_SCREEN);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->kind, ControlKind::ComboDropList);
  EXPECT_EQ(combo->style & platform::kSorted, 0u) << "item index must stay the screen number";
  ASSERT_EQ(combo->items.size(), 256u);
  EXPECT_EQ(std::u16string(combo->items[0]), u"0");
  // Item 0 is the bare digit and the others begin with a tab, which is why the loop starts at 1.
  EXPECT_EQ(std::u16string(combo->items[1]), u"\t1");
  EXPECT_EQ(std::u16string(combo->items[255]), u"\t255");
  for (int screen = 1; screen < 256; ++screen) {
    std::u16string expected = u"\t";
    // to_string gives narrow characters, and digits have the same values in UTF-16, so each is
    // widened on its own: 37 becomes a tab, then 3 and 7.
    for (char digit : std::to_string(screen)) expected += char16_t(digit);
    EXPECT_EQ(std::u16string(combo->items[screen]), expected) << "screen " << screen;
  }
}

// The multi-send rows are generated; these check the generator against the
// page's tab order and against the row structure the layout relies on.
TEST(MultiSendRows, FollowThePageTabOrder) {
  using namespace res::tab2;
  // The CR/LF boxes do not sit with their rows in this order: row 0 has its hex box, edit and send
  // button near the start, while its CR/LF box follows the divider. The left hex and command heads
  // come after the first hex box, the right ones after hex box 5.
  const int expected[] = {
      IDC_MULTI_HEX0,       IDC_MULTI_HEXHEAD_L,  IDC_MULTI_CMDHEAD_L, IDC_MULTI_CMD0,
      IDC_MULTI_SEND0,      IDC_MULTI_HEX1,       IDC_MULTI_CMD1,      IDC_MULTI_SEND1,
      IDC_MULTI_HEX2,       IDC_MULTI_CMD2,       IDC_MULTI_SEND2,     IDC_MULTI_HEX3,
      IDC_MULTI_CMD3,       IDC_MULTI_SEND3,      IDC_MULTI_HEX4,      IDC_MULTI_CMD4,
      IDC_MULTI_SEND4,      IDC_MULTI_HEX5,       IDC_MULTI_HEXHEAD_R, IDC_MULTI_CMDHEAD_R,
      IDC_MULTI_CMD5,       IDC_MULTI_SEND5,      IDC_MULTI_HEX6,      IDC_MULTI_CMD6,
      IDC_MULTI_SEND6,      IDC_MULTI_HEX7,       IDC_MULTI_CMD7,      IDC_MULTI_SEND7,
      IDC_MULTI_HEX8,       IDC_MULTI_CMD8,       IDC_MULTI_SEND8,     IDC_MULTI_HEX9,
      IDC_MULTI_CMD9,       IDC_MULTI_SEND9,      IDC_MULTI_FIRST,     IDC_MULTI_LAST,
      IDC_MULTI_PREV,       IDC_MULTI_NEXT,       IDC_MULTI_PAGECOUNT, IDC_MULTI_PAGELABEL,
      IDC_MULTI_PAGE,       IDC_MULTI_DIVIDER,    IDC_MULTI_CRLF0,     IDC_MULTI_CRLF1,
      IDC_MULTI_CRLF2,      IDC_MULTI_CRLF3,      IDC_MULTI_CRLF4,     IDC_MULTI_CRLF5,
      IDC_MULTI_CRLF6,      IDC_MULTI_CRLF7,      IDC_MULTI_CRLF8,     IDC_MULTI_CRLF9,
      IDC_MULTI_CRLFHEAD_L, IDC_MULTI_CRLFHEAD_R,
  };
  ASSERT_EQ(kTab2Template.controls.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(kTab2Template.controls[i].id, expected[i]) << "position " << i;
  }
}

TEST(MultiSendRows, EachRowRunsHexEditCrLfSendOnOneLineOfItsColumn) {
  using namespace res::tab2;
  const ControlTemplate* divider = FindControl(kTab2Template, IDC_MULTI_DIVIDER);
  ASSERT_NE(divider, nullptr);
  for (int r = 0; r < kRowCount; ++r) {
    SCOPED_TRACE(testing::Message() << "row " << r);
    const ControlTemplate* hex = FindControl(kTab2Template, kRowHexIds[r]);
    const ControlTemplate* cmd = FindControl(kTab2Template, kRowCmdIds[r]);
    const ControlTemplate* crlf = FindControl(kTab2Template, kRowCrLfIds[r]);
    const ControlTemplate* send = FindControl(kTab2Template, kRowSendIds[r]);
    // One assertion covers the four lookups, since each pointer is dereferenced below.
    ASSERT_TRUE(hex && cmd && crlf && send);

    EXPECT_EQ(hex->kind, ControlKind::CheckBox);
    EXPECT_EQ(cmd->kind, ControlKind::Edit);
    EXPECT_EQ(crlf->kind, ControlKind::CheckBox);
    EXPECT_EQ(send->kind, ControlKind::PushButton);
    // Row numbers are two digits with a leading zero: row 7 gives 0 and 7, closed by the
    // terminating 0 that the u16string constructor needs.
    const char16_t caption[] = {char16_t(u'0' + r / 10), char16_t(u'0' + r % 10), 0};
    EXPECT_EQ(std::u16string(send->text), std::u16string(caption));

    // Left to right without overlap, each sharing some height with the edit.
    for (const ControlTemplate* c : {hex, crlf, send}) {
      // Two spans share height when each starts above the other's end. For an edit from y 20 to
      // 32, a box starting at 32 fails here, because touching edges share nothing.
      EXPECT_LT(c->y, cmd->y + cmd->cy) << "control " << c->id;
      EXPECT_GT(c->y + c->cy, cmd->y) << "control " << c->id;
    }
    EXPECT_LE(hex->x + hex->cx, cmd->x);
    EXPECT_LE(cmd->x + cmd->cx, crlf->x);
    EXPECT_LE(crlf->x + crlf->cx, send->x);

    // Rows 0-4 left of the divider, rows 5-9 right of it.
    if (r < kRowCount / 2) {
      // In the left column the send button is the rightmost control, so it alone has to clear the
      // divider.
      EXPECT_LE(send->x + send->cx, divider->x);
    } else {
      // In the right column the hex box comes first from the left, so it is the one to measure.
      EXPECT_GE(hex->x, divider->x + divider->cx);
    }
  }
}

TEST(MultiSendRows, RowsStackTopToBottomWithinEachColumn) {
  using namespace res::tab2;
  for (int r = 1; r < kRowCount; ++r) {
    if (r == kRowCount / 2) continue;  // first row of the right column
    const ControlTemplate* above = FindControl(kTab2Template, kRowCmdIds[r - 1]);
    const ControlTemplate* below = FindControl(kTab2Template, kRowCmdIds[r]);
    ASSERT_TRUE(above && below);
    // Only the edits are compared. The test before this one ties the other controls of a row to
    // the edit's height, but loosely: they need only overlap it.
    EXPECT_LE(above->y + above->cy, below->y) << "row " << r;
  }
}

}  // namespace

// Every control a screen reader meets has a caption that names it; only
// rules (separators) and icons (named after the application) have none.
TEST(AccessibleNames, EveryControlOfEveryDialogIsNamedByACaption) {
  // The one list here that includes the main dialog; a new dialog has to be added to it by hand to
  // be checked.
  const DialogTemplate* dialogs[] = {&kMainDialogTemplate, &kTab1Template, &kTab2Template,
                                     &kTab3Template,       &kHelpTemplate, &kLogTemplate,
                                     &kAboutTemplate};
  for (const DialogTemplate* dialog : dialogs) {
    // Holds one entry per control, in the same order: the index of the control whose text names
    // it, or kNoLabel.
    const std::vector<int> labels = platform::FindControlLabels(*dialog);
    for (size_t i = 0; i < dialog->controls.size(); ++i) {
      const ControlTemplate& control = dialog->controls[i];
      SCOPED_TRACE(testing::Message() << "dialog " << dialog->id << ", control " << control.id);
      if (control.kind == ControlKind::EtchedLine || control.kind == ControlKind::Icon) continue;
      // kNoLabel is no index into controls, so the next line must not run with it. The assertion
      // ends the test at the first unnamed control, and later dialogs go unchecked.
      ASSERT_NE(labels[i], platform::kNoLabel);
      EXPECT_FALSE(dialog->controls[labels[i]].text.empty());
    }
  }
}
