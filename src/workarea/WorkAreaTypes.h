#pragma once
// Types the work area shares with the control: user groups, modes and page indexes, stream addresses,
// the page slots and how pages are made, the 16:9 fit.
#include <QString>
#include <cstdint>
#include <functional>

#include "pages/PageInterfaces.h"
#include "platform/ui/Gdi.h"

class QWidget;

// Who signed in: 0 administrator, 1 operator, 2 viewer (any other value counts as a viewer).
enum UserGroup : int32_t { kGroupAdministrator = 0, kGroupOperator = 1, kGroupViewer = 2 };

// Camera status: the camera runs its normal firmware or only its recovery firmware.
constexpr int32_t kCameraNormal = 0;
constexpr int32_t kCameraRecovery = 1;

// Work-area modes, the tab bar's tabs in this order.
constexpr int32_t kModeLive = 0;
constexpr int32_t kModeSetup = 1;
constexpr int32_t kModePlayback = 2;

// Set-up page indexes (the menu order).
enum SetupPage : int32_t {
    kSetupSchedule = 0,
    kSetupNetwork = 1,
    kSetupDateTime = 2,
    kSetupInformation = 3,
    kSetupAccount = 4,
    kSetupUpdate = 5,
    kSetupLog = 6,
    kSetupMotion = 7,
    kSetupPrivacy = 8,
    kSetupPageCount = 9,
};

// Camera page indexes; 5 is the empty page of a viewer.
enum CameraPage : int32_t {
    kCameraVideo = 0,
    kCameraOsd = 1,
    kCameraLight = 2,
    kCameraImage = 3,
    kCameraAdvance = 4,
    kCameraEmpty = 5,
    kCameraPageCount = 5,
};

// One stream of the camera: its name (shown on the stream toggle) and its RTSP address.
struct StreamAddress {
    QString name;     // at most 254 characters
    QString address;  // at most 1023 characters
};
constexpr int kStreamCount = 3;



// The largest 16:9 rectangle centred in `in`.
platform::Rect FitRect16x9(const platform::Rect& in);

// The page slots of the work area.
enum class PageSlot {
    Schedule, Network, DateTime, Information, Account, Update, Log, Motion, Privacy,  // set-up pages 0-8
    Video, Osd, Light, CameraImage, Advance,                                          // camera pages 0-4
    PlaybackList, Playback,
};
constexpr int kPageSlotCount = 16;

// What a page is created with: its parent (the work area), and the two interfaces the network, motion
// and privacy pages are given.
struct PageContext {
    QWidget* parent = nullptr;
    IDispWndRequestHandler* displayRequests = nullptr;
    INetworkInfoChange* networkChange = nullptr;
};

// Creates the page of a slot (hidden, a child of context.parent). The default makes the page classes
// that exist and an empty skinned page with the slot's title for the others.
using PageFactory = std::function<QWidget*(PageSlot slot, const PageContext& context)>;
QWidget* CreateDefaultPage(PageSlot slot, const PageContext& context);
// The string id of a slot's title.
int PageTitleId(PageSlot slot);
