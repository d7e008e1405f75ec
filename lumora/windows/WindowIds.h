#pragma once

#include <cstdint>

// The numbers of the main window's commands, pictures and keys. A command number is what a menu item, an
// accelerator, a pop-up menu item or a clickable line of the email pane carries to MainWindow::runCommand.
namespace lumora {

// Commands.
inline constexpr int CMD_ABOUT = 104;
inline constexpr int CMD_EXIT = 105;
inline constexpr int CMD_MAKE_DEFAULT_CLIENT = 9050;
inline constexpr int CMD_MAILTO_HANDOVER = 9060;
inline constexpr int CMD_STOP_SESSIONS = 9070;
inline constexpr int CMD_NEXT_SERVER_PAIR = 9080;
inline constexpr int CMD_SEND_RECEIVE = 32771;
inline constexpr int CMD_CONNECTION_SETTINGS = 32772;
inline constexpr int CMD_ACCOUNT_SETTINGS = 32773;
inline constexpr int CMD_NEW_EMAIL = 32779;
inline constexpr int CMD_UNDO = 32790;
inline constexpr int CMD_REDO = 32803;
inline constexpr int CMD_DISMISS_TO = 32785;
inline constexpr int CMD_DELETE_EMAIL = 32807;
inline constexpr int CMD_PROPERTIES = 32800;
inline constexpr int CMD_MANAGE_ACCOUNTS = 32809;
inline constexpr int CMD_MANAGE_SERVERS = 32817;
// The main window's menu commands, accelerators and pop-up menu items.
inline constexpr int CMD_SIGNATURE = 32774;
inline constexpr int CMD_DISMISS_TO_JUNK = 32783;
inline constexpr int CMD_FOLDERS = 32777;
inline constexpr int CMD_REPLY = 32780;
inline constexpr int CMD_REPLY_ALL = 32781;
inline constexpr int CMD_FORWARD = 32782;
inline constexpr int CMD_ADDRESS_BOOK = 32787;
inline constexpr int CMD_PRINT = 32788;
inline constexpr int CMD_PRINT_SETUP = 32789;
inline constexpr int CMD_DELETE_TEXT = 32794;
inline constexpr int CMD_GROUPS = 32795;
inline constexpr int CMD_ADD_SENDER = 32796;
inline constexpr int CMD_MAKE_GROUP = 32797;
inline constexpr int CMD_SEND_AGAIN = 32799;
inline constexpr int CMD_SELECT_ALL = 32801;
inline constexpr int CMD_HELP_CONTENTS = 32802;
inline constexpr int CMD_QUEUE = 32805;
inline constexpr int CMD_EXAMINE_BRAIN = 32806;
inline constexpr int CMD_NO_ACTION = 32808;
inline constexpr int CMD_SEND_RECEIVE_DIALOG = 32814;
inline constexpr int CMD_WEBSITE = 32815;
inline constexpr int CMD_SAVE_AS_TEXT = 32816;
inline constexpr int CMD_GENERAL_SETTINGS = 32818;
inline constexpr int CMD_ADD_ADDRESS = 9020;
inline constexpr int CMD_ADD_GROUP = 9021;
inline constexpr int CMD_ADD_PEOPLE = 9022;
inline constexpr int CMD_ADD_ATTACHMENT = 9030;
inline constexpr int CMD_OPEN_FOUND_EMAIL = 9090;
inline constexpr int CMD_SPELLING_SUGGESTION_LAST = 9205; // the last suggestion slot
inline constexpr int CMD_ACCOUNT_FIRST = 9600;
inline constexpr int CMD_ACCOUNT_END = 9856;

// Commands of the pop-up menus and the view-all lists.
inline constexpr int CMD_ADD_PERSON = 9000;
inline constexpr int CMD_EDIT_PERSON = 9001;
inline constexpr int CMD_OPEN_ATTACHMENT = 9002;
inline constexpr int CMD_VIEW_ALL_RECIPIENTS = 9003;
inline constexpr int CMD_VIEW_ALL_ATTACHMENTS = 9004;
inline constexpr int CMD_REMOVE_RECIPIENT = 9100;
inline constexpr int CMD_EDIT_CONTEXT_PERSON = 9110;
inline constexpr int CMD_ADD_CONTEXT_PERSON = 9111;
inline constexpr int CMD_EMAIL_CONTEXT_PERSON = 9112;
inline constexpr int CMD_COPY_NAME = 9120;
inline constexpr int CMD_COPY_ADDRESS = 9121;
inline constexpr int CMD_SHOW_RELATED = 9130; // 9130 to 9134: the kind of relation is command - 9130
inline constexpr int CMD_SHOW_CONVERSATION = 9132;
inline constexpr int CMD_SHOW_SAME_ICON = 9133;
inline constexpr int CMD_SHOW_ADDRESS_EMAILS = 9134;
inline constexpr int CMD_OPEN_CONTEXT_ATTACHMENT = 9140;
inline constexpr int CMD_OPEN_ATTACHMENT_LOCATION = 9141;
inline constexpr int CMD_REMOVE_ATTACHMENT = 9142;
inline constexpr int CMD_SAVE_ATTACHMENT = 9143;
inline constexpr int CMD_SPELLING_SUGGESTION = 9200; // 9200 to 9205: the suggestion slot
inline constexpr int CMD_ADD_TO_DICTIONARY = 9210;   // the misspelling's index is the parameter
inline constexpr int CMD_SORT_BY_DATE = 9300;
inline constexpr int CMD_SORT_BY_SUBJECT = 9302;
inline constexpr int CMD_SORT_BY_NAME = 9303;
inline constexpr int CMD_SORT_BY_PICTURE = 9304;
inline constexpr int CMD_SORT_BY_ADDRESS = 9305;
inline constexpr int CMD_SORT_BY_STATUS = 9306;
inline constexpr int CMD_SORT_BY_JUNK_SCORE = 9307;
inline constexpr int CMD_SORT_BY_DOMAIN = 9308;
inline constexpr int CMD_NEWEST_ON_LEFT = 9310;
inline constexpr int CMD_NEWEST_ON_RIGHT = 9311;
inline constexpr int CMD_SEARCH = 32786;
inline constexpr int CMD_CUT = 32791;
inline constexpr int CMD_COPY = 32792;
inline constexpr int CMD_PASTE = 32793;
inline constexpr int CMD_STANDARD_REPLY = 32804;
inline constexpr int CMD_PASTE_AS_QUOTATION = 32810;
inline constexpr int CMD_NEXT_UNREAD = 32812;

// What the notification-area icon is told.
enum class TrayOperation { Add, Change, Remove };

// Window and tray pictures, cursors.
inline constexpr int ICON_NEW_MAIL = 107;
inline constexpr int ICON_NORMAL = 108;
inline constexpr int TRAY_PICTURE_NORMAL = 199;
inline constexpr int TRAY_PICTURE_NEW_MAIL = 200;
inline constexpr int CURSOR_HAND = 150;
inline constexpr int CURSOR_TEXT_DRAG = 189;

// The key numbers the window's key handlers take (MainClientArea::virtualKey maps Qt's keys to them).
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;

// A point as the hit tests take it: x in the low, y in the high 16 bits, both signed.
inline constexpr int packPoint(int x, int y) {
    return int(std::uint32_t(std::uint16_t(std::int16_t(x))) | (std::uint32_t(std::uint16_t(std::int16_t(y))) << 16));
}
inline constexpr int pointX(int point) {
    return std::int16_t(std::uint16_t(std::uint32_t(point) & 0xFFFF));
}
inline constexpr int pointY(int point) {
    return std::int16_t(std::uint16_t((std::uint32_t(point) >> 16) & 0xFFFF));
}

} // namespace lumora
