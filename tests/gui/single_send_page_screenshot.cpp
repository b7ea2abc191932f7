// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture of the main window showing the single-send page with a
// message typed, a prefix template, hex off and the port open, after one send,
// to the path given (default docs/single-send-page.png).
#include <QAbstractButton>
#include <QTest>

#include "res/resource_ids_pages.h"
#include "tests/gui/screenshot_session.h"

namespace {

QWidget* PageWidget(CTab1Diag& page, int id) {
  return page.GetDlgItem(id)->GetWidget();
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace res::tab1;
  qvtest::ScreenshotSession session;
  session.OpenPort();
  QTest::qWait(1100);  // a clock tick fills the date and time of the prefix
  CTab1Diag& page = session.Window().m_pageSingle;
  QTest::keyClicks(PageWidget(page, IDC_EDIT_INSERT), "[%Y-%M-%D %h:%m:%s] #%C ");
  QTest::mouseClick(PageWidget(page, IDC_CHECK_INSERT), Qt::LeftButton);
  QTest::keyClicks(PageWidget(page, IDC_EDIT_SENDTEXT), "AT+GMR");
  QTest::keyClick(PageWidget(page, IDC_EDIT_SENDTEXT), Qt::Key_Return);
  QTest::keyClicks(PageWidget(page, IDC_EDIT_SENDTEXT), "AT+CSQ");
  QTest::mouseClick(PageWidget(page, IDC_BTN_SEND), Qt::LeftButton);
  QWidget* period = PageWidget(page, IDC_EDIT_PERIOD);
  QTest::keyClick(period, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(period, "1000");
  session.Receive(u"OK\r\n+CSQ: 23,99\r\nOK\r\n");
  return session.Save(argc > 1 ? argv[1] : "docs/single-send-page.png") ? 0 : 1;
}
