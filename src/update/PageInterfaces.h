#pragma once
// The fill contract of the firmware update page (see pages/PageInterfaces.h for the rule the work area
// follows).
#include "cgi/SettingsRecords.h"

class CCgiCommand;

class IUpdatePage {
public:
    virtual ~IUpdatePage() = default;
    virtual void SetSystemInfo(const DeviceInfo& device) = 0;
    virtual void SetRecoveryMode(int recovery) = 0;
    // At start: the command object to upload through, the progress bar at 0, the action controls on.
    virtual void BeginSession(CCgiCommand* command) = 0;
};
