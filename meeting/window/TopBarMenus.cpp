/*
 * Holds the top bar's menus as constant tables and hands each out through an accessor. A row's
 * first number is its depth: 0 is the menu's own title, and a popup owns the deeper rows that
 * follow it, so the order of the rows is the structure of the menu.
 */
#include "TopBarMenus.h"

namespace TopBarMenus {

namespace {

using K = MenuRowKind;

// The captions are the templates' own; all but the language names and the
// synchronised-video submenu outside product type 0 are replaced from the
// language table.
constexpr MenuRow kLive[] = {
    {0, K::Popup, 0, "Live"},
    {1, K::Command, ID_LIVE, "开始直播"},
};

// Server and local recording are separate commands here; the Tools menu's recording row has a
// third id of its own.
constexpr MenuRow kRecord[] = {
    {0, K::Popup, 0, "Record"},
    {1, K::Command, ID_RECORD_SERVER, "服务器录制"},
    {1, K::Command, ID_RECORD_LOCAL, "本地录制"},
};

// The separator row gives neither id nor caption, so those fields keep their defaults.
constexpr MenuRow kLayout[] = {
    {0, K::Popup, 0, "Layout"},
    {1, K::Command, ID_LAYOUT_DATA, "数据模式", 0, 1},
    {1, K::Command, ID_LAYOUT_SYNTHETIC, "综合模式", 0, 1},
    {1, K::Command, ID_LAYOUT_VIDEO, "视频模式", 0, 1},
    {1, K::Separator},
    {1, K::Command, ID_FOLLOW_LAYOUT, "布局跟随主持人"},
    {1, K::Command, ID_FOLLOW_VIDEO, "视频跟随主持人"},
};

constexpr MenuRow kLanguage[] = {
    {0, K::Popup, 0, "Language"},
    {1, K::Command, ID_LANGUAGE_CN, "简体中文", 0, 1},
    {1, K::Command, ID_LANGUAGE_EN, "English", 0, 1},
    {1, K::Command, ID_LANGUAGE_TW, "繁體中文", 0, 1},
};

// Rows of depth 2 belong to the popup just above them, and the next row of depth 1 closes it:
// ID_LOCK_ROOM is back in the main list after the two synchronised-video rows. A row moved across
// such a border changes its menu.
constexpr MenuRow kChairman[] = {
    {0, K::Popup, 0, "Chairman"},
    {1, K::Command, ID_RIGHTS, "权限设置"},
    {1, K::Popup, 0, "会议模式"},
    {2, K::Command, ID_CHAIRMAN_MODE, "主持人控制", 0, 1},
    {2, K::Command, ID_FREE_MODE, "自由模式", 0, 1},
    {1, K::Popup, 0, "同步视频"},
    {2, K::Command, ID_SYNC_AUTO, "自动同步视频"},
    {2, K::Command, ID_SYNC_MANUAL, "手动同步视频"},
    {1, K::Command, ID_LOCK_ROOM, "锁定会议"},
    {1, K::Command, ID_ROLL_CALL, "点名"},
    {1, K::Command, ID_SHOW_WEB_USER_LIST, "直播端显示参会人列表"},
    {1, K::Command, ID_SHOW_WEB_USER_COUNT, "直播端显示参会人数"},
    {1, K::Command, ID_SET_WEB_BASE, "设置直播端人数基数"},
    {1, K::Command, ID_AUTO_SEND_QUESTIONS, "问题发送给所有活动用户"},
    {1, K::Command, ID_INVITE, "邀请"},
    {1, K::Command, ID_USER_STATUS, "用户状态"},
    {1, K::Command, ID_PHONE_CALL, "电话呼叫"},
    {1, K::Command, ID_H323_CALL, "呼叫H.323终端或MCU"},
};

constexpr MenuRow kApplyChairman[] = {
    {0, K::Popup, 0, "ApplyChairman"},
    {1, K::Command, ID_APPLY_CHAIRMAN, "申请主持人"},
};

// RegisterTopBarCommandDialogs ties dialogs to the prize and the two broadcast ids, as it does to
// roll call and user status in the chairman's menu; a row given another id would lose its dialog.
constexpr MenuRow kTools[] = {
    {0, K::Popup, 0, "Tools"},
    {1, K::Command, ID_TOP_MOST, "窗口置顶"},
    {1, K::Command, ID_EDIT_NICKNAME, "修改我的名字"},
    {1, K::Command, ID_MEDIA_SHARE, "媒体共享"},
    {1, K::Command, ID_TOOLS_RECORD, "录制"},
    {1, K::Command, ID_VIDEO_CYCLE, "视频轮换"},
    {1, K::Command, ID_PRIZE, "抽奖"},
    {1, K::Command, ID_SYSTEM_BROADCAST, "消息广播"},
    {1, K::Command, ID_WORD_BROADCAST, "文字广播"},
    {1, K::Command, ID_DUAL_SCREEN, "双屏显示"},
};

// Each template pairs a resource id with its rows, so it has to come after the array it names.
constexpr MenuTemplate kLiveTemplate{IDR_LIVE, kLive};
constexpr MenuTemplate kRecordTemplate{IDR_RECORD, kRecord};
constexpr MenuTemplate kChairmanTemplate{IDR_CHAIRMAN, kChairman};
constexpr MenuTemplate kLayoutTemplate{IDR_LAYOUT, kLayout};
constexpr MenuTemplate kToolsTemplate{IDR_TOOLS, kTools};
constexpr MenuTemplate kApplyChairmanTemplate{IDR_APPLY_CHAIRMAN, kApplyChairman};
constexpr MenuTemplate kLanguageTemplate{IDR_LANGUAGE, kLanguage};

} // namespace

// The templates have static storage, so the references stay valid for the whole run. They are
// const: translated captions have to go into the menu built from them.
const MenuTemplate& Live() { return kLiveTemplate; }
const MenuTemplate& Record() { return kRecordTemplate; }
const MenuTemplate& Chairman() { return kChairmanTemplate; }
const MenuTemplate& Layout() { return kLayoutTemplate; }
const MenuTemplate& Tools() { return kToolsTemplate; }
const MenuTemplate& ApplyChairman() { return kApplyChairmanTemplate; }
const MenuTemplate& Language() { return kLanguageTemplate; }

} // namespace TopBarMenus
