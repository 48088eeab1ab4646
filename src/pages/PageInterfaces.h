#pragma once
// The fill contract between the work area and its pages. The work area never reads a page: it hands
// each shown page its settings records (by value unless said) and the command object, once every group
// the page needs has arrived. A page class implements the interface of its slot; the work area finds it
// with dynamic_cast, so a slot that holds a page without the interface (the empty page shown until a
// page is built) is simply never filled.
// This header holds the interfaces of the camera and set-up pages, and the two interfaces through which
// pages reach the work area (the live display's area editors, an address change).
#include <QString>
#include <QStringList>

#include "cgi/SettingsRecords.h"

class CCgiCommand;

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

class IVideoPage {
public:
    virtual ~IVideoPage() = default;
    // 1 when filled; 0 (and nothing changes) without a command object.
    virtual int SetVideoInfo(VideoInfo video, CCgiCommand* command) = 0;
};

class IOsdPage {
public:
    virtual ~IOsdPage() = default;
    // 1 when filled; 0 (and nothing changes) without a command object.
    virtual int SetOsdInfo(OsdInfo osd, CCgiCommand* command) = 0;
};

class ILightPage {
public:
    virtual ~ILightPage() = default;
    virtual int SetLightInfo(CameraInfo camera, CCgiCommand* command) = 0;  // 1
};

class ICameraImagePage {
public:
    virtual ~ICameraImagePage() = default;
    virtual int SetCameraInfo(VideoInfo video, CameraInfo camera, CCgiCommand* command) = 0;  // 1
};

class IAdvancePage {
public:
    virtual ~IAdvancePage() = default;
    virtual void SetAdvanceInfo(const CameraInfo& camera, const AudioInfo& audio, const AlarmIoInfo& alarmIo,
                                CCgiCommand* command) = 0;
};

class ISchedulePage {
public:
    virtual ~ISchedulePage() = default;
    virtual void SetScheduleInfo(ScheduleInfo schedule, CmdInfo cmd, CCgiCommand* command) = 0;
    virtual void EnableSdControls(int sdCard) = 0;
};

class INetworkPage {
public:
    virtual ~INetworkPage() = default;
    virtual void SetNetworkInfo(NetworkInfo network, AudioInfo audio, CCgiCommand* command) = 0;
};

class IDateTimePage {
public:
    virtual ~IDateTimePage() = default;
    virtual void SetSystemTimeInfo(SystemTimeInfo time, CCgiCommand* command) = 0;
};

class IInformationPage {
public:
    virtual ~IInformationPage() = default;
    virtual void SetDeviceInfo(DeviceInfo device) = 0;
};

class IAccountPage {
public:
    virtual ~IAccountPage() = default;
    virtual void SetAccountInfo(AccountInfo account, CCgiCommand* command) = 0;
};

class ILogPage {
public:
    virtual ~ILogPage() = default;
    virtual void SetLogs(QStringList eventLog, QStringList connectionLog) = 0;
};

class IMotionPage {
public:
    virtual ~IMotionPage() = default;
    virtual void SetMotionInfo(const MotionInfo& motion, CCgiCommand* command) = 0;
};

class IPrivacyPage {
public:
    virtual ~IPrivacyPage() = default;
    virtual void SetPrivacyInfo(const PrivacyInfo& privacy, CCgiCommand* command) = 0;
};
