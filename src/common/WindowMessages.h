#pragma once
// The one table of the system's own window messages (WM_USER + n). A number is a contract between
// sender and receiver and never changes.
//
// Ownership: a heap record carried by a message (platform::Payload) belongs to the message and then to
// the receiver; when the target window is gone the message, and with it the record, is freed. A
// borrowed pointer (wParam/lParam) points at something the sender owns; the receiver only reads it
// during its handler and never keeps it.
#include <cstdint>

#include "platform/Message.h"

using platform::WM_USER;

// CDZoomCtrl -> CImgDlg. wParam 0, lParam 0; payload: the zoom rectangle (platform::Rect, 176 x 120
// units) by value.
constexpr uint32_t WM_ZOOM_RECT_CHANGED = WM_USER + 114;
// CCalendarCtrl pop-up -> its CNRDateCtrl. wParam 0, lParam 0.
constexpr uint32_t WM_DATE_PICKED = WM_USER + 131;
// CRtspCtrl -> its DispWnd. wParam: a stream-status code below; lParam: borrowed reader pointer.
constexpr uint32_t WM_STREAM_STATUS = WM_USER + 201;
// CNREdit on gaining focus -> its parent. wParam: borrowed pointer to the edit; lParam 0.
constexpr uint32_t WM_EDIT_FOCUSED = WM_USER + 202;
// First hop: HTTP requester callback -> CCgiCommand's own window; payload: the reply text.
// Second hop: CCgiCommand -> its owner; wParam CgiReplyKind, payload: copy of the group's record (none
// for kind 0).
constexpr uint32_t WM_CGI_REPLY = WM_USER + 203;
// Talk-back connect thread and capture start -> the DispWnd that enabled talk-back.
// wParam: 0 connected, 256 socket creation failed, 257 host not resolved or connect failed,
// 512 opening the wave input failed.
constexpr uint32_t WM_TALK_STATUS = WM_USER + 204;
// CSetupMenuDlg -> WorkAreaDialog; payload: pair {previous page, new page}.
constexpr uint32_t WM_SETUP_MENU_SELECT = WM_USER + 300;
// WorkAreaDialog -> the control; wParam: command 0 (Log Out, update finished) or 2 (address changed).
constexpr uint32_t WM_PLAYER_COMMAND = WM_USER + 302;
// Network, date-and-time and schedule pages -> WorkAreaDialog. wParam 0, lParam 0.
constexpr uint32_t WM_PAGE_RELOAD = WM_USER + 303;
// PlaybackListDlg -> WorkAreaDialog. wParam 0, lParam 0.
constexpr uint32_t WM_PLAYBACK_LIST_REFRESH = WM_USER + 304;
// SD-card download thread -> PlaybackDlg; payload: SdDownloadResult.
constexpr uint32_t WM_AVI_DOWNLOAD_DONE = WM_USER + 305;
// Recording play thread -> PlaybackDlg. wParam 0, lParam 0.
constexpr uint32_t WM_AVI_PLAY_END = WM_USER + 306;
// DispWnd when talk-back has ended -> WorkAreaDialog; wParam: new microphone-button state (0).
constexpr uint32_t WM_MIC_STATE = WM_USER + 308;
// Network page, firmware update page -> WorkAreaDialog; wParam kWorkAreaLock or kWorkAreaLockLeaveOnly.
// Nothing lifts the lock but a new start of the work area.
constexpr uint32_t WM_WORKAREA_LOCK = WM_USER + 309;
// Firmware update page after its restart countdown -> WorkAreaDialog. wParam 0, lParam 0.
constexpr uint32_t WM_UPDATE_FINISHED = WM_USER + 310;
// Video streams page -> WorkAreaDialog; wParam: new second-stream type index.
constexpr uint32_t WM_SECOND_STREAM_CHANGED = WM_USER + 320;
// CLogInDlg -> the control; wParam 0 failed, 1 login started, 2 succeeded.
constexpr uint32_t WM_LOGIN_RESULT = WM_USER + 321;
// CNRUpdater -> CUpdateDlg; wParam: borrowed uploader pointer; payload: UpdateProgress.
constexpr uint32_t WM_UPDATE_PROGRESS = WM_USER + 400;

// WM_WORKAREA_LOCK's wParam: no navigation and no keep-alive; or, once the camera session has ended
// (a failed firmware upload after the sign-out), still locked but Log Out leaves the work area.
constexpr uintptr_t kWorkAreaLock = 1;
constexpr uintptr_t kWorkAreaLockLeaveOnly = 2;

// WM_TALK_STATUS codes.
constexpr uintptr_t kTalkConnected = 0;
constexpr uintptr_t kTalkSocketFailed = 256;
constexpr uintptr_t kTalkConnectFailed = 257;
constexpr uintptr_t kTalkWaveInFailed = 512;

// WM_STREAM_STATUS codes. The reader sends only kStreamLost; the display also knows a notice it
// ignores and a request to reconnect at once. Any other code counts as a loss.
constexpr uintptr_t kStreamNotice = 3;      // ignored
constexpr uintptr_t kStreamLost = 4;        // opening failed or the stream ended: reconnect after a pause
constexpr uintptr_t kStreamReconnect = 14;  // reconnect at once

// WM_COMMAND ids that cross classes.
constexpr int kCmdDigitalZoomButton = 1004;
constexpr int kCmdPtzButton = 1292;
constexpr int kCmdLoginButton = 1007;

static_assert(WM_ZOOM_RECT_CHANGED == 0x472);
static_assert(WM_DATE_PICKED == 0x483);
static_assert(WM_STREAM_STATUS == 0x4C9);
static_assert(WM_EDIT_FOCUSED == 0x4CA);
static_assert(WM_CGI_REPLY == 0x4CB);
static_assert(WM_TALK_STATUS == 0x4CC);
static_assert(WM_SETUP_MENU_SELECT == 0x52C);
static_assert(WM_PLAYER_COMMAND == 0x52E);
static_assert(WM_PAGE_RELOAD == 0x52F);
static_assert(WM_PLAYBACK_LIST_REFRESH == 0x530);
static_assert(WM_AVI_DOWNLOAD_DONE == 0x531);
static_assert(WM_AVI_PLAY_END == 0x532);
static_assert(WM_MIC_STATE == 0x534);
static_assert(WM_WORKAREA_LOCK == 0x535);
static_assert(WM_UPDATE_FINISHED == 0x536);
static_assert(WM_SECOND_STREAM_CHANGED == 0x540);
static_assert(WM_LOGIN_RESULT == 0x541);
static_assert(WM_UPDATE_PROGRESS == 0x590);

