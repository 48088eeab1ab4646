#pragma once
// The fill contract between the work area and its pages. The work area never reads a page: it hands
// each shown page its settings records (by value unless said) and the command object, once every group
// the page needs has arrived. A page class implements the interface of its slot; the work area finds it
// with dynamic_cast, so a slot that holds a page without the interface (the empty page shown until a
// page is built) is simply never filled.
#include <QString>
#include <QStringList>
#include <functional>

#include "cgi/SettingsRecords.h"
#include "workarea/WorkAreaTypes.h"

class CCgiCommand;
class IAviPlaybackHandler;
class QWidget;

class IVideoPage {
public:
    virtual ~IVideoPage() = default;
    virtual void SetVideoInfo(VideoInfo video, CCgiCommand* command) = 0;
};

class IOsdPage {
public:
    virtual ~IOsdPage() = default;
    virtual void SetOsdInfo(OsdInfo osd, CCgiCommand* command) = 0;
};

class ILightPage {
public:
    virtual ~ILightPage() = default;
    virtual void SetLightInfo(CameraInfo camera, CCgiCommand* command) = 0;
};

class ICameraImagePage {
public:
    virtual ~ICameraImagePage() = default;
    virtual void SetCameraInfo(VideoInfo video, CameraInfo camera, CCgiCommand* command) = 0;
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

class IUpdatePage {
public:
    virtual ~IUpdatePage() = default;
    virtual void SetSystemInfo(const DeviceInfo& device) = 0;
    virtual void SetRecoveryMode(int recovery) = 0;
    // At start: the command object to upload through, the progress bar at 0, the action controls on.
    virtual void BeginSession(CCgiCommand* command) = 0;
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

class IPlaybackListPage {
public:
    virtual ~IPlaybackListPage() = default;
    virtual void SetFileList(QStringList files, CCgiCommand* command) = 0;
    virtual void EnableControls(int sdCard) = 0;
    virtual void ClearList() = 0;
    // The playback page's handler for Play and Save, given once both pages exist.
    virtual void SetPlaybackHandler(IAviPlaybackHandler* handler) = 0;
};

class IPlaybackPage {
public:
    virtual ~IPlaybackPage() = default;
    // The camera host (at most 259 characters) and HTTP port the recordings are downloaded from.
    virtual void SetCameraAddress(const QString& host, int port) = 0;
    // What the recording list hands its Play and Save requests to.
    virtual IAviPlaybackHandler* PlaybackHandler() = 0;
};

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
