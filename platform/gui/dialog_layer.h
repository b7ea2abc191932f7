// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything window code needs from the dialog layer, in one include.
#include "platform/gui/app_icon.h"
#include "platform/gui/data_exchange.h"
#include "platform/gui/dialog.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/message_box.h"
#include "platform/gui/message_map.h"
#include "platform/gui/win_types.h"
#include "platform/gui/wnd.h"
