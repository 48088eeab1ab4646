#pragma once
// The fixed identities of the control library: every id and name is registered exactly so.
#include "platform/com/Com.h"

constexpr platform::Guid LIBID_ZelkLivePlayerLib =
    platform::Guid::Parse("{5ED4FE25-18FF-42FD-ACD2-B14851AF3B42}");
constexpr platform::Guid DIID__DZelkLivePlayer =
    platform::Guid::Parse("{5ED4FE26-18FF-42FD-ACD2-B14851AF3B42}");
constexpr platform::Guid DIID__DZelkLivePlayerEvents =
    platform::Guid::Parse("{5ED4FE27-18FF-42FD-ACD2-B14851AF3B42}");
constexpr platform::Guid CLSID_ZelkLivePlayer =
    platform::Guid::Parse("{5ED4FE28-18FF-42FD-ACD2-B14851AF3B42}");
constexpr platform::Guid CLSID_ZelkLivePlayerPropPage =
    platform::Guid::Parse("{2691E91F-5CB8-4BED-A715-C2AFD53B94EE}");

constexpr const char* kTypeLibName = "ZelkLivePlayerLib";
constexpr const char* kTypeLibVersion = "1.0";
constexpr const char* kControlProgId = "ZELKLIVEPLAYER.ZelkLivePlayerCtrl.1";
constexpr const char* kPropPageProgId = "ZELKLIVEPLAYER.ZelkLivePlayerPropPage.1";
constexpr const char* kProfileKey = "ZelkLivePlayer";

// String resources of the module.
constexpr int IDS_ZELKLIVEPLAYER = 100;      // user type name of the control
constexpr int IDS_ZELKLIVEPLAYER_PPG = 101;  // name of the property page
constexpr int IDS_ZELKLIVEPLAYER_PPG_CAPTION = 102;
constexpr int IDB_ZELKLIVEPLAYER = 103;  // toolbox bitmap
constexpr int IDD_PROPPAGE_ZELKLIVEPLAYER = 104;

constexpr uint32_t kControlMiscStatus =
    platform::OLEMISC_SETCLIENTSITEFIRST | platform::OLEMISC_ACTIVATEWHENVISIBLE |
    platform::OLEMISC_INSIDEOUT | platform::OLEMISC_CANTLINKINSIDE | platform::OLEMISC_RECOMPOSEONRESIZE;
static_assert(kControlMiscStatus == 0x20191);
