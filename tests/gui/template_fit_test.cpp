// SPDX-License-Identifier: GPL-3.0-or-later
// Every caption of every dialog fits its control in the dialog font, and the
// tab strip fits above the page rectangle.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QTabBar>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "res/templates.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;
using namespace res;

namespace {

// The name becomes the suffix of the generated test's name, so each must be unique and hold only
// letters, digits or underscores.
struct Named {
  const char* name;
  const DialogTemplate* dialog;
};

const Named kDialogs[] = {
    {"main", &kMainDialogTemplate}, {"tab1", &kTab1Template}, {"tab2", &kTab2Template},
    {"tab3", &kTab3Template},       {"help", &kHelpTemplate}, {"log", &kLogTemplate},
    {"about", &kAboutTemplate},
};

// GoogleTest finds this by argument-dependent lookup and prints the dialog's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const Named& named, std::ostream* os) {
  *os << named.name;
}

class TemplateFitTest : public ::testing::TestWithParam<Named> {};

TEST_P(TemplateFitTest, EveryCaptionFitsItsControl) {
  qvtest::App();
  CDialog dialog(*GetParam().dialog);
  ASSERT_TRUE(dialog.Create());
  // Counts the captions really measured, so a dialog whose controls all miss the casts below fails
  // instead of passing with nothing compared.
  int checked = 0;
  for (const ControlTemplate& c : GetParam().dialog->controls) {
    // The lookup below goes by id, so a caption under the id -1 is not measured.
    if (c.text.empty() || c.id == -1) continue;
    CWnd* handle = dialog.GetDlgItem(c.id);
    ASSERT_NE(handle, nullptr) << c.id;
    QWidget* w = handle->GetWidget();
    const QFontMetrics fm(w->font());
    const QString text = QString::fromStdU16String(handle->GetWindowText());
    const std::string where = std::string(GetParam().name) + " control " + std::to_string(c.id) +
                              " \"" + text.toStdString() + "\"";
    if (auto* label = qobject_cast<QLabel*>(w)) {
      // The text's lines at the label's width; the last line needs no leading.
      EXPECT_LE(label->heightForWidth(label->width()) - fm.leading(), label->height()) << where;
      ++checked;
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      EXPECT_LE(box->sizeHint().width(), box->width()) << where;
      EXPECT_LE(fm.height(), box->height()) << where;
      ++checked;
    } else if (qobject_cast<QAbstractButton*>(w) != nullptr) {
      const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
      // An ampersand marks the shortcut letter and takes no width of its own: "&Open" is measured
      // as "Open".
      EXPECT_LE(fm.horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + margin, w->width())
          << where;
      EXPECT_LE(fm.height(), w->height()) << where;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
  dialog.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(AllDialogs, TemplateFitTest, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateFit, TabStripFitsAboveThePageRectangle) {
  qvtest::App();
  CDialog dialog(kMainDialogTemplate);
  ASSERT_TRUE(dialog.Create());
  for (const ControlTemplate& c : kMainDialogTemplate.controls) {
    if (c.kind != ControlKind::Tab) continue;
    auto* tab = static_cast<detail::TabControlWidget*>(dialog.GetDlgItem(c.id)->GetWidget());
    // Without a tab, tabRect(0) would be an empty rectangle and the height check would pass for
    // nothing.
    static_cast<CTabCtrl*>(dialog.GetDlgItem(c.id))->InsertItem(0, u"单项发送");
    // QRect's bottom() is top + height - 1, so a strip at y 0 that is 20 high gives 19, and adding
    // 1 restores the 20.
    EXPECT_LE(tab->Strip()->geometry().bottom() + 1, platform::kTabStripHeight);
    EXPECT_LE(tab->Strip()->tabRect(0).height(), platform::kTabStripHeight);
  }
  dialog.DestroyWindow();
}

}  // namespace
