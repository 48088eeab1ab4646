#pragma once
// Types the work area shares with the control and the pages: user groups, stream addresses, the two
// interfaces through which pages reach the live display and report an address change, the 16:9 fit.
#include <QString>
#include <cstdint>

#include "platform/ui/Gdi.h"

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

// What the motion and privacy pages may ask of the live display (display window 0). Each call returns
// 1 on success and 0 when display window 0 does not exist (or has no such editor).
class IDispWndRequestHandler {
public:
    virtual ~IDispWndRequestHandler() = default;
    virtual int GetMotionArea(int* c1, int* r1, int* c2, int* r2) = 0;
    virtual int ClearMotionArea() = 0;
    // The privacy rectangle in 1280 x 720 camera units: a = left, b = top, c = right, d = bottom.
    virtual int GetPrivacyArea(int* a, int* b, int* c, int* d) = 0;
    virtual int ClearPrivacyArea() = 0;
    virtual int SetPrivacyColor(const QString& colour) = 0;
};

// The network page tells the work area that the camera's address or RTSP port is about to change.
class INetworkInfoChange {
public:
    virtual ~INetworkInfoChange() = default;
    virtual void OnNetworkInfoChange(const QString& oldIp, const QString& newIp, int oldPort, int newPort) = 0;
};

// The largest 16:9 rectangle centred in `in`.
platform::Rect FitRect16x9(const platform::Rect& in);
