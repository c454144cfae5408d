// The editor's window texts, in the main window's language.
#pragma once

namespace tessoma::editor_text {

// Holds the wording the editor shows in its menus, buttons, prompts, state box and log, as
// constants that the window code joins with names, paths and numbers. Prefix texts carry their own
// closing space or colon, because the variable part is appended directly behind them. Some texts
// serve twice, for instance as a menu entry and as the title of the dialog it opens, so a change
// shows in both places.
inline constexpr char16_t kTitle[] = u"Tessoma 图形编辑器";
inline constexpr char16_t kUntitled[] = u"未命名";
// Stands between the file name and the title: a changed a.grf gives "a.grf * - " followed by the
// title.
inline constexpr char16_t kDirtyMark[] = u" *";
// Labels and patterns alternate between the bars, so this makes two choices.
inline constexpr char16_t kGraphFileFilter[] = u"滤镜图文件 (*.grf)|*.grf|所有文件 (*.*)|*.*";

// In Windows menu notation the ampersand marks the letter behind it as the mnemonic.
inline constexpr char16_t kMenuFile[] = u"文件(&F)";
inline constexpr char16_t kMenuGraph[] = u"图形(&G)";
inline constexpr char16_t kMenuText[] = u"文本形式(&T)";
inline constexpr char16_t kNew[] = u"新建(&N)";
inline constexpr char16_t kOpen[] = u"打开(&O)...";
inline constexpr char16_t kSave[] = u"保存(&S)";
inline constexpr char16_t kSaveAs[] = u"另存为(&A)...";
inline constexpr char16_t kExit[] = u"退出(&X)";
inline constexpr char16_t kAddDevice[] = u"添加摄像头或设备...";
inline constexpr char16_t kBuildChain[] = u"建立滤镜链...";
inline constexpr char16_t kDelete[] = u"删除";
inline constexpr char16_t kRun[] = u"运行";
inline constexpr char16_t kPause[] = u"暂停";
inline constexpr char16_t kStop[] = u"停止";
inline constexpr char16_t kExportLaunch[] = u"导出为 gst-launch-1.0 命令行...";
inline constexpr char16_t kExportOwnLaunch[] = u"导出为本程序的命令行...";
inline constexpr char16_t kExportDot[] = u"导出为 Graphviz DOT...";
inline constexpr char16_t kImportLaunch[] = u"从 gst-launch-1.0 命令行导入...";
inline constexpr char16_t kAddFilter[] = u"添加滤镜";
inline constexpr char16_t kSearchPlaceholder[] = u"按名称搜索已注册的滤镜";

inline constexpr char16_t kStatePrefix[] = u"状态: ";
inline constexpr char16_t kStateStopped[] = u"已停止";
inline constexpr char16_t kStatePaused[] = u"已暂停";
inline constexpr char16_t kStateRunning[] = u"运行中";
// Appended to one of the state names above while the change is still under way, hence the leading
// space.
inline constexpr char16_t kStateChanging[] = u" (正在切换)";
inline constexpr char16_t kStateFailed[] = u"出错";

inline constexpr char16_t kAskSave[] = u"图形已更改。是否保存更改?";
inline constexpr char16_t kLogError[] = u"[错误] ";
inline constexpr char16_t kLogWarning[] = u"[警告] ";
inline constexpr char16_t kLogInfo[] = u"[信息] ";
inline constexpr char16_t kConnectRefused[] = u"无法连接 ";
inline constexpr char16_t kConnected[] = u"已连接 ";
inline constexpr char16_t kAdded[] = u"已添加滤镜: ";
inline constexpr char16_t kRemoved[] = u"已删除滤镜: ";
inline constexpr char16_t kDisconnected[] = u"已断开 ";
inline constexpr char16_t kOpened[] = u"已打开: ";
inline constexpr char16_t kSaved[] = u"已保存: ";
inline constexpr char16_t kOpenFailed[] = u"无法打开 ";
inline constexpr char16_t kSaveFailed[] = u"无法保存 ";
inline constexpr char16_t kFormatLabel[] = u"格式: ";
inline constexpr char16_t kNotNegotiated[] = u"尚未协商格式";
inline constexpr char16_t kChooseCategory[] = u"选择设备类别:";
inline constexpr char16_t kChooseDevice[] = u"选择设备:";
inline constexpr char16_t kNoDevices[] = u"该类别中没有设备";
// The bar named here is the character MarkEntry and EntryAt split on.
inline constexpr char16_t kChainFilters[] = u"滤镜 (名称或 名称~引脚, 以 | 分隔):";
inline constexpr char16_t kChainConnections[] = u"连接 (输出引脚~输入引脚, 以 | 分隔):";
inline constexpr char16_t kChainBuilt[] = u"滤镜链已建立";
// %1 takes the entry's position counted from 0; the entry itself follows in quotes.
inline constexpr char16_t kChainFilterFailed[] = u"滤镜项 %1 未满足: 没有该名称的已注册滤镜, 或其实例没有该引脚: ";
inline constexpr char16_t kChainConnectionFailed[] = u"连接项 %1 未满足: 找不到该名称的输出引脚或输入引脚: ";
inline constexpr char16_t kChainConnectionRefused[] = u"连接项 %1 被滤镜图拒绝: ";
inline constexpr char16_t kLaunchPrompt[] = u"gst-launch-1.0 命令行:";
inline constexpr char16_t kDotPrompt[] = u"Graphviz DOT:";
inline constexpr char16_t kImportFailed[] = u"无法导入命令行: ";
inline constexpr char16_t kStateFailedLog[] = u"无法切换状态: ";

}  // namespace tessoma::editor_text
