// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/help_text.h"

namespace res {

namespace {

constexpr std::u16string_view kPieces[] = {
    u"本软件的主要功能\r\n",
    u"一、串口设置\r\n",
    u"    启动时支持检测当前系统中的所有串口，并提示给用户，方便用户选择。\r\n\r\n",
    u"二、串口接收\r\n",
    u"    1. "
    u"支持日志记录。日志信息除了原始串口信息外，可以在每行开头追加字符串，也可以追加特殊字符串。例"
    u"如每行追加:当前系统日期和时间，设置为：%Y-%M-%D,%h:%m:%s,\r\n",
    u"    2. 软件自动记住接收设置参数。\r\n",
    // An addition of this version: the receive area's context menu.
    u"    3. 本版新增：接收区右键菜单可选保留200行、1万行或10万行，GBK、UTF-8或GB18030编码"
    u"（发送也用此编码），去除终端控制符，显示时间戳，查找（Ctrl+F）。\r\n",
    // An addition of this version: the plot window.
    u"    4. 本版新增：接收区右键菜单“绘图 (Ctrl+Shift+G)”打开绘图窗口，把设备每行打印的数字"
    u"（空格、制表符或逗号分隔，或“名称:数值”）画成曲线，最多16条；可设点数、自动缩放或固定Y范围、"
    u"暂停、按采样序号或时间显示，导出CSV和PNG。\r\n\r\n",
    u"三、串口单项发送\r\n",
    u"    1. 支持发送数据开头插入字符串，包括特殊字符串。例如插入序号，设置为%C "
    u"。常用于发送大量数据测试嵌入式系统串口接收功能是否可靠。\r\n",
    u"    2. 自动提示发送数据的字节长度。\r\n",
    u"    3. 定时发送。\r\n",
    u"    4. 软件自动记住发送设置和内容。\r\n\r\n",
    u"四、串口多项发送\r\n",
    u"    1. 每页10个发送项，共10页，总共100个发送项。\r\n",
    u"    2. 每项可以选择16进制发送，或者是文本发送。\r\n",
    u"    3. 每项自动提示发送数据的字节长度。\r\n",
    u"    4. 软件自动记住发送设置和内容。\r\n\r\n",
    u"五、迪文DGUS屏调试\r\n",
    u"    1. 支持切换屏幕\r\n",
    u"    2. 支持清除曲线\r\n",
    u"    3. 支持16进制数据的发送\r\n",
    u"    4. 支持10进制数据的发送\r\n",
    u"    5. 自动提示发送的帧数据和数据长度\r\n",
    u"    6. 软件自动记住发送设置和内容。\r\n\r\n",
    // An addition of this version: ports on serial servers. The notice above
    // the text ("不带网络功能") predates them; this says what holds now.
    u"六、网络与隐私（本版新增）\r\n",
    u"    COM名可以映射到串口服务器上的串口（设置文件的[PORTMAP]节或环境变量QUILVANE_PORTS，"
    u"例如 COM9=rfc2217://lab-pi:7001）。只有用户这样映射了串口服务器，软件才会通过网络连接，"
    u"且只连接所映射的服务器；没有映射时软件不使用网络。软件不收集任何信息。\r\n\r\n",
    // An addition of this version: the line strip.
    u"七、线路控制（本版新增）\r\n",
    u"    1. 窗口底部的线路控制条：DTR、RTS 置位或清除，复位脉冲（默认 RTS 置位 100 毫秒），"
    u"发送中断（默认 250 毫秒），CTS、DSR、DCD、RI 指示灯，流控（无、RTS/CTS、XON/XOFF），"
    u"自定义波特率（50 至 12000000）。接收区右键菜单可隐藏此条。\r\n",
    u"    2. 快捷键：Ctrl+Shift+D 切换 DTR，Ctrl+Shift+R 切换 RTS，Ctrl+Shift+P 复位脉冲，"
    u"Ctrl+Shift+B 发送中断。\r\n\r\n",
    // An addition of this version: sending files.
    u"八、文件传输（本版新增）\r\n",
    u"    1. 单项发送页发送框的右键菜单“发送文件… (Ctrl+Shift+F)”：选择文件后原样发送，"
    u"可选每行或每字符后延时；发送的字节计入发送计数。\r\n",
    u"    2. 进度窗口显示已发送字节、速率和剩余时间，可随时取消；传输时接收、日志和计数照常，"
    u"关闭串口或程序会取消传输。\r\n",
    u"    3. 同一菜单的“XMODEM 发送…”“YMODEM 发送…”（可选多个文件）：开始前可选 XMODEM 的块大小"
    u"（128 字节或 1K）和最多重试次数（默认 10 次）；取消时向对方发送 CAN CAN。\r\n",
    u"    4. “XMODEM 接收…”“YMODEM 接收…”：YMODEM 接收到所选文件夹，文件名和大小取自对方；"
    u"XMODEM 接收时另选文件名。同名文件须确认后才覆盖；可选先 CRC 或只用校验和。\r\n",
    u"    5. 协议传输时对方的应答不显示在接收区，结束后接收区照常；XON/XOFF 流控下不能进行"
    u"二进制传输。\r\n\r\n",
    // An addition of this version: the licence.
    u"许可证：GPL-3.0-or-later（GNU通用公共许可证第3版或更新版本）。本软件是自由软件，"
    u"可以按此许可证再发布和修改；不提供任何担保。\r\n\r\n",
    u"软件更新日志：\r\n",
    u"    2016.10.17：在打开串口中增加清零计数器功能\r\n",
    u"    2017.3.22：修正了记录日志文件中时间处理的Bug\r\n",
    u"    2017.4.12：重大更新，重写了串口类替换CSerialPort类\r\n",
};

}  // namespace

std::span<const std::u16string_view> HelpTextPieces() {
  return kPieces;
}

}  // namespace res
