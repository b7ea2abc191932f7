// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the main window on its DGUS tab, with a data frame
// typed, previewed and sent once, to the path given (default docs/dgus-page.png).
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "res/resource_ids_pages.h"
#include "tests/gui/screenshot_session.h"

int main(int argc, char* argv[]) {
  qvtest::ScreenshotSession session;
  session.OpenPort();
  session.ShowTab(2);
  CTab3Diag& page = session.Window().m_pageDgus;
  const auto type = [&page](int id, const QString& text) {
    QTest::keyClicks(page.GetDlgItem(id)->GetWidget(), text);
  };
  type(res::tab3::IDC_EDIT_DGUS_HEAD, "5A A5");
  type(res::tab3::IDC_EDIT_DGUS_INS, "82");
  type(res::tab3::IDC_EDIT_DGUS_ADDR, "1000");
  // Typed keys are ASCII only; the Chinese text comes in by the clipboard.
  QApplication::clipboard()->setText(QString::fromUtf8("温度23.5"));
  QTest::keyClick(page.GetDlgItem(res::tab3::IDC_EDIT_DGUS_CONTENT)->GetWidget(), Qt::Key_V,
                  Qt::ControlModifier);
  // Sent once, so the sent counter shows the frame's length.
  QTest::mouseClick(
      qobject_cast<QAbstractButton*>(page.GetDlgItem(res::tab3::IDC_BTN_DGUS_SEND)->GetWidget()),
      Qt::LeftButton);
  return session.Save(argc > 1 ? argv[1] : "docs/dgus-page.png") ? 0 : 1;
}
