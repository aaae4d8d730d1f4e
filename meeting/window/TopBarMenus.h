#pragma once
// The top bar's seven menu templates and their command ids.

#include "MenuTemplate.h"

namespace TopBarMenus {

// Template ids.
constexpr int IDR_LIVE = 162;
constexpr int IDR_RECORD = 229;
constexpr int IDR_CHAIRMAN = 230;
constexpr int IDR_LAYOUT = 32785;
constexpr int IDR_TOOLS = 160;
constexpr int IDR_APPLY_CHAIRMAN = 232;
constexpr int IDR_LANGUAGE = 240;

// Live and record menus.
constexpr int ID_LIVE = 32995;
constexpr int ID_RECORD_SERVER = 32994;
constexpr int ID_RECORD_LOCAL = 32993;
// Layout menu.
constexpr int ID_LAYOUT_DATA = 32829;
constexpr int ID_LAYOUT_SYNTHETIC = 32830;
constexpr int ID_LAYOUT_VIDEO = 32831;
constexpr int ID_FOLLOW_LAYOUT = 32999;
constexpr int ID_FOLLOW_VIDEO = 33000;
// Language menu.
constexpr int ID_LANGUAGE_CN = 33058;
constexpr int ID_LANGUAGE_TW = 33059;
constexpr int ID_LANGUAGE_EN = 33060;
// Chairman menu.
constexpr int ID_RIGHTS = 32957;
constexpr int ID_CHAIRMAN_MODE = 32838;
constexpr int ID_FREE_MODE = 33024;
constexpr int ID_SYNC_AUTO = 32879;
constexpr int ID_SYNC_MANUAL = 32837;
constexpr int ID_LOCK_ROOM = 32887;
constexpr int ID_ROLL_CALL = 32937;
constexpr int ID_SHOW_WEB_USER_LIST = 32927;
constexpr int ID_SHOW_WEB_USER_COUNT = 32928;
constexpr int ID_SET_WEB_BASE = 32935;
constexpr int ID_AUTO_SEND_QUESTIONS = 32929;
constexpr int ID_INVITE = 32954;
constexpr int ID_USER_STATUS = 33043;
constexpr int ID_PHONE_CALL = 33044;
constexpr int ID_H323_CALL = 33069;
// Apply-chairman menu.
constexpr int ID_APPLY_CHAIRMAN = 32945;
// Tools menu.
constexpr int ID_TOP_MOST = 32992;
constexpr int ID_EDIT_NICKNAME = 32959;
constexpr int ID_MEDIA_SHARE = 33005;
constexpr int ID_TOOLS_RECORD = 32989;
constexpr int ID_VIDEO_CYCLE = 32971;
constexpr int ID_PRIZE = 32933;
constexpr int ID_SYSTEM_BROADCAST = 32931;
constexpr int ID_WORD_BROADCAST = 32932;
constexpr int ID_DUAL_SCREEN = 33035;

// The range OnMenuCommand answers.
constexpr int ID_MENU_FIRST = 32836;
constexpr int ID_MENU_LAST = 33069;

// Position of the synchronised-video submenu in the chairman menu's popup.
constexpr int kSyncVideoPosition = 2;

const MenuTemplate& Live();
const MenuTemplate& Record();
const MenuTemplate& Chairman();
const MenuTemplate& Layout();
const MenuTemplate& Tools();
const MenuTemplate& ApplyChairman();
const MenuTemplate& Language();

} // namespace TopBarMenus
