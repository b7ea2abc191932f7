// SPDX-License-Identifier: GPL-3.0-or-later
// Writes pictures of the receive area's options to the folder given
// (default docs/): the context menu that offers them, and the area with
// each one chosen there.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <string>

#include "platform/gui/multi_line_edit.h"
#include "res/resource_ids.h"
#include "tests/gui/screenshot_session.h"

namespace {

QPlainTextEdit* Area(qvtest::ScreenshotSession& session) {
  return qobject_cast<QPlainTextEdit*>(
      session.Window().GetDlgItem(res::IDC_EDIT_RECV)->GetWidget());
}

QMenu* OpenMenu(qvtest::ScreenshotSession& session) {
  QWidget* viewport = Area(session)->viewport();
  const QPoint at(viewport->width() / 3, viewport->height() / 4);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &event);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Chooses the item of the area's context menu as a click on it does.
void Choose(qvtest::ScreenshotSession& session, const QString& text) {
  QMenu* menu = OpenMenu(session);
  if (menu == nullptr) return;
  for (QAction* action : menu->actions()) {
    if (action->text() == text) {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      break;
    }
  }
  QApplication::processEvents();
}

// Raw bytes from the device, received whole.
void ReceiveBytes(qvtest::ScreenshotSession& session, const std::string& bytes) {
  const int before = session.Window().m_nRxCount;
  session.Device().Write(bytes);
  qvtest::WaitUntil(
      [&] { return session.Window().m_nRxCount == before + static_cast<int>(bytes.size()); });
  qvtest::WaitUntil([] { return false; }, 100);  // the next frame
}

void Clear(qvtest::ScreenshotSession& session) {
  QTest::mouseClick(session.Window().GetDlgItem(res::IDC_BTN_CLEAR)->GetWidget(), Qt::LeftButton);
}

const std::string kBootLog =
    "\x1B[0;32mI (312) cpu_start: Starting scheduler on PRO CPU.\x1B[0m\r\n"
    "\x1B[0;33mW (325) wifi: 信号弱，正在重连…\x1B[0m\r\n"
    "\x1B]0;esp32 console\x07\x1B[1;31mE (1204) uart: 帧校验错误\x1B[0m\r\n"
    "\x1B[0;32mI (1530) app: 温度 23.5 ℃ 湿度 41 %\x1B[0m\r\n";

}  // namespace

int main(int argc, char* argv[]) {
  const std::string folder = argc > 1 ? argv[1] : "docs";
  qvtest::ScreenshotSession session;
  session.OpenPort();
  bool ok = true;
  auto save = [&](const char* name, QWidget* widget = nullptr) {
    ok = session.Save((folder + "/" + name).c_str(), widget) && ok;
  };

  // The menu, drawn over the window where it opens.
  session.Receive(u"右键单击接收区，选择显示方式。\r\n");
  if (QMenu* menu = OpenMenu(session)) {
    QWidget* window = session.Window().GetWidget();
    QPixmap picture = window->grab();
    {
      QPainter painter(&picture);
      painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
    }
    menu->close();
    const std::string path = folder + "/receive-view-menu.png";
    ok = picture.save(QString::fromStdString(path)) && ok;
    std::printf("wrote %s\n", path.c_str());
  }

  // UTF-8 text from a device, a character cut between two reads.
  Clear(session);
  Choose(session, u"UTF-8编码"_qs);
  ReceiveBytes(session, "U-Boot 2024.01 (Jan 08 2024)\r\nDRAM:  512 MiB\r\n\xE4\xB8\xAD");
  ReceiveBytes(session,
               "\xE6\x96\x87\xE6\x97\xA5\xE5\xBF\x97\xEF\xBC\x9A\xE5\x90\xAF\xE5\x8A\xA8"
               "\xE6\x88\x90\xE5\x8A\x9F \xE2\x9C\x93\r\n");
  save("receive-view-utf8.png");

  // Terminal sequences removed (colours and a window title).
  Clear(session);
  Choose(session, u"去除终端控制符"_qs);
  ReceiveBytes(session, kBootLog);
  save("receive-view-escapes-removed.png");

  // Time stamps at the start of every line.
  Clear(session);
  Choose(session, u"显示时间戳"_qs);
  ReceiveBytes(session, kBootLog);
  save("receive-view-time-stamps.png");
  Choose(session, u"显示时间戳"_qs);

  // 10 000 lines kept, scrolled up by hand while lines keep coming.
  Clear(session);
  Choose(session, u"保留1万行"_qs);
  std::string lines;
  for (int i = 1; i <= 600; ++i) lines += "boot line " + std::to_string(i) + " ok\r\n";
  ReceiveBytes(session, lines);
  QPlainTextEdit* area = Area(session);
  area->setFocus();
  for (int i = 0; i < 12; ++i) QTest::keyClick(area, Qt::Key_PageUp);
  ReceiveBytes(session, "boot line 601 ok\r\n");
  save("receive-view-history.png");

  // Find: the hit selected while the view holds.
  QTest::keyClick(area, Qt::Key_F, Qt::ControlModifier);
  auto* edit = qobject_cast<platform::detail::MultiLineEdit*>(area);
  if (QWidget* box = edit->FindBox()) {
    QTest::keyClicks(box, "line 42 ");
    QTest::keyClick(box, Qt::Key_Return);
  }
  save("receive-view-find.png");
  return ok ? 0 : 1;
}
