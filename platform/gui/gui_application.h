// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Start-up of the GUI side: style, Qt's own texts in Chinese, the program's
// name and icon.
class QApplication;

namespace platform {

// Fusion style (drop-down lists open below their control), the application
// name and icon, and Qt's zh_CN translations (so Qt's own
// buttons read "确定"). Returns false when the translations could not be loaded (Qt's
// texts then stay in English).
bool InitDialogApplication(QApplication& app);

}  // namespace platform
