// SPDX-License-Identifier: GPL-3.0-or-later
// Part of the main window class (CQuilvaneDlg, see app/quilvane_dlg.h): the
// receive area's options, offered in its context menu after copy and select
// all, remembered in the settings file, and applied to the area, to the
// received text and to the code page of payloads; last, the plot window.
#include <iterator>

#include "app/quilvane_dlg.h"
#include "res/resource_ids.h"
#include "send/ansi_text.h"

using namespace platform;
using namespace res;

namespace {

using settings::ReceiveViewOptions;

// The menu's items by id; an item sets its option to its value.
enum : UINT_PTR {
  kHistoryFirst = 1,  // kHistoryFirst + index into kHistoryChoices
  kCodePageFirst = 10,
  kRemoveEscapes = 20,
  kTimeStamps = 21,
  kFind = 22,
  kLineStrip = 23,
  kPlot = 30,
};

constexpr std::u16string_view kHistoryCaptions[] = {u"保留200行", u"保留1万行", u"保留10万行"};
static_assert(std::size(kHistoryCaptions) == std::size(settings::kHistoryChoices));

UINT Checked(bool on) {
  return MF_STRING | (on ? MF_CHECKED : 0);
}

}  // namespace

void CQuilvaneDlg::SetUpReceiveView() {
  // m_receiveView comes from the settings file (LoadSettings).
  auto* recv = static_cast<CEdit*>(GetDlgItem(IDC_EDIT_RECV));
  recv->SetContextMenuItems([this] { return ReceiveViewMenu(); },
                            [this](UINT_PTR id) { OnReceiveViewItem(id); });
  plot::AddPlotShortcut(GetWidget(), [this] { OnReceiveViewItem(kPlot); });
  ApplyReceiveView();
  // The plot window comes back if it was open when the program ended.
  if (m_plotOptions.open) OnReceiveViewItem(kPlot);
}

void CQuilvaneDlg::ApplyReceiveView() {
  auto* recv = static_cast<CEdit*>(GetDlgItem(IDC_EDIT_RECV));
  // The first behaviour is the receive handler's, which empties the area.
  const int kept = m_receiveView.historyLines;
  recv->SetHistoryLines(kept == settings::kEmptiedPastLines ? 0 : kept);
  send::SetPayloadCodePage(m_receiveView.codePage);
}

CMenu CQuilvaneDlg::ReceiveViewMenu() const {
  CMenu menu;
  menu.AppendMenu(MF_SEPARATOR);
  for (size_t i = 0; i < std::size(kHistoryCaptions); ++i) {
    menu.AppendMenu(Checked(m_receiveView.historyLines == settings::kHistoryChoices[i]),
                    kHistoryFirst + i, CString(kHistoryCaptions[i]));
  }
  menu.AppendMenu(MF_SEPARATOR);
  for (size_t i = 0; i < std::size(kCodePageChoices); ++i) {
    menu.AppendMenu(Checked(m_receiveView.codePage == kCodePageChoices[i].page), kCodePageFirst + i,
                    CString(kCodePageChoices[i].name) + u"编码");
  }
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(Checked(m_receiveView.removeEscapes != 0), kRemoveEscapes, u"去除终端控制符");
  menu.AppendMenu(Checked(m_receiveView.timeStamps != 0), kTimeStamps, u"显示时间戳");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kFind, u"查找 (Ctrl+F)");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(Checked(m_lineControl.stripShown != 0), kLineStrip, u"显示线路控制条");
  menu.AppendMenu(MF_STRING, kPlot, u"绘图 (Ctrl+Shift+G)");
  return menu;
}

void CQuilvaneDlg::OnReceiveViewItem(UINT_PTR id) {
  if (id >= kHistoryFirst && id < kHistoryFirst + std::size(settings::kHistoryChoices)) {
    m_receiveView.historyLines = settings::kHistoryChoices[id - kHistoryFirst];
  } else if (id >= kCodePageFirst && id < kCodePageFirst + std::size(kCodePageChoices)) {
    m_receiveView.codePage = kCodePageChoices[id - kCodePageFirst].page;
  } else if (id == kRemoveEscapes) {
    m_receiveView.removeEscapes = !m_receiveView.removeEscapes;
  } else if (id == kTimeStamps) {
    m_receiveView.timeStamps = !m_receiveView.timeStamps;
  } else if (id == kFind) {
    static_cast<CEdit*>(GetDlgItem(IDC_EDIT_RECV))->ShowFindBox();
    return;
  } else if (id == kLineStrip) {
    ShowLineStrip(m_lineControl.stripShown == 0);
  } else if (id == kPlot) {
    if (m_plot.isNull()) {
      m_plot = new plot::PlotWindow(GetWidget());
      m_plot->SetOptions(m_plotOptions);
    }
    m_plot->OpenBeside(GetWidget());
    return;
  }
  ApplyReceiveView();
}
