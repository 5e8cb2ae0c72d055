/*
 * Lists by hand every message each of the three programs must ship in its Chinese catalogue, as
 * constant tables of source and translation text, one or more per context. expectedCatalogue joins
 * the tables that apply to one program into a single vector of CatalogueEntry, in a fixed order,
 * the same form readTsFile produces, so the two can go to catalogueDifferences, which matches on
 * (context, source) rather than position. A source may repeat only in another context or in tables
 * no single program receives together, since a repeated pair is reported as "twice". programNames
 * gives the three names the tables are chosen by.
 */
#include "expectedcatalogue.h"

#include <QStringList>

// One row a catalogue entry, however long, as the catalogue reads.
// clang-format off
namespace {

// Texts are kept exactly, control characters included, because comparison is exact: the
// board-number source in mainWindowCommon ends in \n\r while its translation ends in \n only.
struct Row {
    // Becomes the entry's source, decoded as UTF-8, and is half of the key the comparison matches
    // on.
    const char *source;
    // Such a row yields an entry with translated false and an empty translation, which is what
    // describe prints as (none).
    const char *chinese;   // nullptr: the entry carries no translation
};

// "MainWindow", in every program.
const Row mainWindowCommon[] = {
    {u8"Cancel", u8"取消"},
    {u8"Cancelling operation...", u8"取消中..."},
    {u8"Close", u8"关闭"},
    {u8"Error", u8"错误"},
    {u8"Failed to open", u8"打开失败"},
    {u8"Information", u8"信息"},
    {u8"Language", u8"语言"},
    {u8"Open", u8"打开"},
    {u8"Search", u8"搜索"},
    {u8"Searching for ZIRVO...", u8"搜索ZIRVO中..."},
    {u8"The board number of the ZIRVO card has been found:\n\r", u8"已经找到ZIRVO卡的板号是:\n"},
    {u8"Welcome to ZIRVO", u8"欢迎使用ZIRVO"},
    {u8"ZIRVO card not found!", u8"没找到ZIRVO卡!"},
    {u8"ZIRVOApp", u8"ZIRVOApp"},
    {u8"%1 more were found.", u8"另外还找到 %1 个。"},
    {u8"The port list could not be updated: %1", u8"端口列表无法更新：%1"},
    {u8"Event log…", u8"事件记录…"},
    {u8"Loop test results…", u8"循环测试结果…"},
};

// "MainWindow", ZIRVOApp_Net only; the last entry is the discovery failure message.
const Row mainWindowNet[] = {
    {u8"IP Addr", u8"IP地址"},
    {u8"Port", u8"端口"},
    {u8"Searching for IP...", u8"搜索IP地址中..."},
    {u8"The IP address cannot be empty.", u8"IP地址不能为空。"},
    {u8"The Port cannot be empty.", u8"端口不能为空。"},
    {u8"Network discovery could not start: %1", u8"网络搜索无法启动：%1"},
};

// "MainWindow", ZIRVOApp_COM only.
const Row mainWindowCom[] = {
    {u8"Card number not selected. Please select a card number first.", u8"未选择卡号，请先选择卡号。"},
    {u8"Serial Port", u8"串口"},
    {u8"Searching for serial ports...", u8"搜索串口中..."},
};

// "MainWindow", ZIRVOApp_PCIE only.
const Row mainWindowPcie[] = {
    {u8"Card number not selected. Please select a card number first.", u8"未选择卡号，请先选择卡号。"},
    {u8"PCIE Port", u8"PCIE号"},
};

// "VarnTranslatorManager".
const Row languageNames[] = {
    {u8"Chinese", u8"中文"},
    {u8"English", u8"英语"},
};

// "ZIRVOWidget", in every program; nullptr: no translation, the source shows.
const Row panel[] = {
    {u8"%1 cannot be negative.", u8"%1不能为负数。"},
    {u8"%1 must be a whole number from %2 to %3.", u8"%1必须是%2到%3之间的整数。"},
    {u8"0", nullptr},
    {u8"10", nullptr},
    {u8"100", nullptr},
    {u8"200", nullptr},
    {u8"500", nullptr},
    {u8"Accuracy:", u8"精度:"},
    {u8"Avg.time:", u8"平均耗时："},
    {u8"CardType：", u8"卡类型："},
    {u8"Connected", u8"通讯已连接"},
    {u8"Disconnected", u8"通讯已断开"},
    {u8"Error", u8"错误"},
    {u8"FailedCount:", u8"失败次数："},
    {u8"Firmware Ver:", u8"固件版本："},
    {u8"Form", nullptr},
    {u8"Frame:", u8"帧号："},
    {u8"Group:", u8"组号:"},
    {u8"Input", u8"输入"},
    {u8"Interval Time:", u8"间隔时间："},
    {u8"Logic 0 (No Signal/Disconnected)", u8"逻辑0(无信号）"},
    {u8"Logic 1 (Signal Present/Closed)", u8"逻辑1(有信号）"},
    {u8"Loop Output", u8"循环输出"},
    {u8"ms", nullptr},
    {u8"Multiple:", u8"倍数:"},
    {u8"NA", nullptr},
    {u8"Negative time:", u8"Negative时间:"},
    {u8"Note: The pulse generator function requires firmware version 11 or higher.", u8"注意：脉冲发生器功能需要固件版本在11及以上。"},
    {u8"Number of Pulses:", u8"脉冲个数:"},
    {u8"Operation failed", u8"操作失败"},
    {u8"Out0 Delayed Output", u8"Output 0 延时输出"},
    {u8"Output", u8"输出"},
    {u8"Port number (>=0):", u8"端口号(>=0):"},
    {u8"Positive Polarity Pulse", u8"正极性脉冲"},
    {u8"Positive time:", u8"Positive时间:"},
    {u8"Pulse Generator (up to 8)", u8"脉冲发生器（最多8个）"},
    {u8"Pulse Prelude:", u8"脉冲前奏:"},
    {u8"Start", u8"开始"},
    {u8"Stop", u8"停止"},
    {u8"The pulse generator on the output port [%1] of the current card is busy. Please wait for it to finish before proceeding!", u8"当前卡的输出端口[%1]的脉冲发生器正忙，请等它结束再执行!"},
    {u8"Total Count:", u8"总次数："},
    {u8"Unknown", u8"未知"},
    {u8"Card type", u8"卡类型"},
    {u8"Connection lamp", u8"连接指示灯"},
    {u8"Connection state", u8"连接状态"},
    {u8"Firmware version", u8"固件版本"},
    {u8"Frame number", u8"帧号"},
};

// "ZIRVOWidget", ZIRVOApp_PCIE only.
const Row panelPcie[] = {
    {u8"Pulse Generator (up to 32 units)", u8"脉冲发生器（最多32个）"},
};

// "CsvExport": saving a table as CSV.
const Row csvExport[] = {
    {u8"CSV files (*.csv)", u8"CSV文件 (*.csv)"},
    {u8"Could not save %1: %2", u8"无法保存%1：%2"},
    {u8"Save as CSV", u8"另存为CSV"},
    {u8"Save failed", u8"保存失败"},
};

// "EventLogModel": the event log's columns and rows.
const Row eventLogModel[] = {
    {u8"%1 events missed", u8"丢失%1个事件"},
    {u8"Connected", u8"通讯已连接"},
    {u8"Connection", u8"连接"},
    {u8"Details", u8"详情"},
    {u8"Disconnected", u8"通讯已断开"},
    {u8"Event", u8"事件"},
    {u8"Frame", u8"帧号"},
    {u8"Gap", u8"间断"},
    {u8"Group", u8"组号"},
    {u8"Input", u8"输入"},
    {u8"Line", u8"通道"},
    {u8"New", u8"新值"},
    {u8"OK", u8"成功"},
    {u8"Old", u8"旧值"},
    {u8"Output", u8"输出"},
    {u8"Since open (s)", u8"打开后(秒)"},
    {u8"Time", u8"时间"},
    {u8"Write (click)", u8"写入(点击)"},
    {u8"Write (delayed output)", u8"写入(延时输出)"},
    {u8"Write (loop test)", u8"写入(循环测试)"},
};

// "EventLogWindow".
const Row eventLogWindow[] = {
    {u8"%1 rows shown", u8"显示%1行"},
    {u8"%1, paused", u8"%1，已暂停"},
    {u8"All lines, or e.g. 3, 7-9", u8"全部通道，或如 3, 7-9"},
    {u8"Clear", u8"清除"},
    {u8"Event log: %1", u8"事件记录：%1"},
    {u8"Follow new rows", u8"跟随新行"},
    {u8"Lines are numbers or ranges, e.g. 3, 7-9.", u8"通道应为数字或范围，如 3, 7-9。"},
    {u8"Lines:", u8"通道："},
    {u8"Pause", u8"暂停"},
    {u8"Resume", u8"继续"},
    {u8"Save as CSV…", u8"另存为CSV…"},
    {u8"The record keeps the last %1 rows; older rows are dropped.", u8"记录保留最近%1行，更早的行被丢弃。"},
};

// "LoopResultsWindow".
const Row loopResultsWindow[] = {
    {u8"%1 ms", u8"%1毫秒"},
    {u8"Average time per step:", u8"每步平均耗时："},
    {u8"Failed writes:", u8"写入失败次数："},
    {u8"Loop test results: %1", u8"循环测试结果：%1"},
    {u8"No run yet on this board.", u8"此板卡尚未运行循环测试。"},
    {u8"Running", u8"运行中"},
    {u8"Save as CSV…", u8"另存为CSV…"},
    {u8"Started:", u8"开始时间："},
    {u8"State:", u8"状态："},
    {u8"Step duration, maximum:", u8"单步耗时最大值："},
    {u8"Step duration, minimum:", u8"单步耗时最小值："},
    {u8"Step duration, p99:", u8"单步耗时p99："},
    {u8"Steps:", u8"步数："},
    {u8"Stopped", u8"已停止"},
    {u8"The last %1 steps of a run are kept; the figures cover every step.", u8"每次运行保留最近%1步；统计值涵盖所有步。"},
};

// "LoopStepsModel": the loop test's step table.
const Row loopStepsModel[] = {
    {u8"Duration (ms)", u8"耗时(毫秒)"},
    {u8"Level written", u8"写入电平"},
    {u8"Line", u8"通道"},
    {u8"OK", u8"成功"},
    {u8"Result", u8"结果"},
    {u8"Step", u8"步"},
    {u8"Time", u8"时间"},
};

// "LedWidget": the lamps' names and states for assistive technology.
const Row lampNames[] = {
    {u8"Input %1", u8"输入%1"},
    {u8"Output %1", u8"输出%1"},
    {u8"off", u8"关"},
    {u8"on", u8"开"},
};

// "Global": the board error texts.
const Row boardErrors[] = {
    {u8"bitno Error", u8"bitno 错误"},
    {u8"Error Code(%1)", u8"错误代码(%1)"},
    {u8"Error Code(%1):%2", u8"错误代码(%1):%2"},
    {u8"Failed to create pulse generator", u8"脉冲发生器创建失败"},
    {u8"Failed to open board: The port does not exist or is already in use", u8"board打开失败:端口不存在或已被占用"},
    {u8"Not ready", u8"未准备好"},
    {u8"Operation timeout", u8"等待操作超时"},
    {u8"Pulse generator not created", u8"脉冲发生器未创建"},
    {u8"Read failure", u8"读失败"},
    {u8"Retrieve the ADC (by calling the function iolb_board_getadc) within the ZIR_VO_CALLBACK function.", u8"获取ADC（调用函数iolb_board_getadc）在ZIR_VO_CALLBACK 函数中。"},
    {u8"Success", u8"成功"},
    {u8"The board has not been opened, meaning the iolb_board_open function has not been called.", u8"board没有打开,即没有调用iolb_board_open函数。"},
    {u8"The comno has already been used in iolb_board_open().", u8"iolb_board_open()中comno已经被使用了。"},
    {u8"The number of pulse generators exceeds the maximum limit (8 units).", u8"脉冲发生器数量超过最大数量（8个）。"},
    {u8"The secondevery parameter in iolb_set_delayOff() is incorrect.", u8"iolb_set_delayOff() 中的secondevery 参数不正确。"},
    {u8"The value of comno exceeds the maximum number of boards 0<=comno<=15", u8"comno 的值超出最大board数 0≤comno≤15"},
    {u8"This feature is not supported.", u8"不支持该功能。"},
    {u8"Unknown error", u8"未知错误"},
    {u8"Write Failure", u8"写失败"},
    {u8"Write Timeout", u8"写超时"},
};

// Takes the table by reference to an array so N, and with it the row count, comes from the table
// itself and no length has to be kept beside it.
template <size_t N>
void append(QVector<CatalogueEntry> &entries, const char *context, const Row (&rows)[N])
{
    for (const Row &row : rows) {
        // Each row becomes one entry appended after those already present, so table order is kept;
        // the context is read as Latin-1, the texts as UTF-8, and translated is true exactly when
        // chinese is not nullptr. For example {"Form", nullptr} under "ZIRVOWidget" becomes
        // {ZIRVOWidget, Form, empty, false}.
        entries.append({QString::fromLatin1(context), QString::fromUtf8(row.source), QString::fromUtf8(row.chinese),
                        row.chinese != nullptr});
    }
}

} // namespace

const QStringList &programNames()
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid for every caller.
    static const QStringList names{"ZIRVOApp_Net", "ZIRVOApp_COM", "ZIRVOApp_PCIE"};
    return names;
}

// Starts from an empty vector on each call, so repeated calls give equal, independent lists. For
// "ZIRVOApp_COM" the MainWindow part holds the 18 common rows plus 3 serial rows, 21 in all, and
// the panel gets no PCIE row; for "ZIRVOApp_PCIE" it is 18 plus 2, and the panel gains one row.
QVector<CatalogueEntry> expectedCatalogue(const QString &program)
{
    QVector<CatalogueEntry> entries;
    // Every program, whatever its name, receives the common main-window rows first.
    append(entries, "MainWindow", mainWindowCommon);
    // The name is compared exactly, so any string other than the Net and COM names, including an
    // unknown or differently cased one, falls to the else branch and gets the PCIE main-window
    // rows.
    if (program == QLatin1String("ZIRVOApp_Net"))
        append(entries, "MainWindow", mainWindowNet);
    else if (program == QLatin1String("ZIRVOApp_COM"))
        append(entries, "MainWindow", mainWindowCom);
    else
        append(entries, "MainWindow", mainWindowPcie);
    // The language names, under their own context, come before the panel rows in every program.
    append(entries, "VarnTranslatorManager", languageNames);
    append(entries, "ZIRVOWidget", panel);
    // Unlike the main-window choice above, the extra panel row is added only for the exact PCIE
    // name, so an unknown name gets PCIE main-window rows without it.
    if (program == QLatin1String("ZIRVOApp_PCIE"))
        append(entries, "ZIRVOWidget", panelPcie);
    // The remaining tables apply to all three programs alike; each keeps a distinct context, so
    // sources repeated across them, such as "Save as CSV…", form distinct keys.
    append(entries, "Global", boardErrors);
    append(entries, "CsvExport", csvExport);
    append(entries, "EventLogModel", eventLogModel);
    append(entries, "EventLogWindow", eventLogWindow);
    append(entries, "LoopResultsWindow", loopResultsWindow);
    append(entries, "LoopStepsModel", loopStepsModel);
    append(entries, "LedWidget", lampNames);
    // The caller owns the returned vector; nothing here keeps a reference to it.
    return entries;
}
// clang-format on
