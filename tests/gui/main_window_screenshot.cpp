// Writes a picture of the main window at its opening size, with a port open
// and a few lines received, to the path given (default docs/main-window.png).
#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "app/quilvane_dlg.h"
#include "platform/codepage.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"

using namespace platform;

int main(int argc, char* argv[]) {
  const char* out = argc > 1 ? argv[1] : "docs/main-window.png";
  qvtest::App();
  qvtest::PseudoTerminal device;
  qvtest::SetPortMap("COM1=" + device.SlavePath());
  CQuilvaneDlg::s_pfnListPorts = [] {
    return ListSerialPorts("/nonexistent-sysfs-tty", std::getenv("QUILVANE_PORTS"));
  };
  CQuilvaneDlg dlg;
  AfxSetMainWnd(&dlg);
  dlg.Create();
  QWidget* window = dlg.GetWidget();
  // Open COM1 as a user would, then let the device talk.
  qobject_cast<QAbstractButton*>(dlg.GetDlgItem(res::IDC_BTN_OPEN)->GetWidget())->click();
  const std::u16string lines =
      u"Quilvane 串口助手 v0.6\r\nAT+GMR\r\nOK\r\n温度: 23.5 度  湿度: 41%\r\n"
      u"0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ "
      u"abcdefghijklmnopqrstuvwxyz\r\n收到数据，一切正常。\r\n";
  const std::string bytes = EncodeAnsi(lines);
  device.Write(bytes);
  qvtest::WaitUntil([&] { return dlg.m_nRxCount == static_cast<int>(bytes.size()); });
  QApplication::processEvents();
  const bool saved = window->grab().save(QString::fromLocal8Bit(out));
  std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", out, window->width(),
              window->height());
  dlg.DestroyWindow();
  AfxSetMainWnd(nullptr);
  return saved ? 0 : 1;
}
