#include "net/NetUtil.h"

#include "net/RtspCtrl.h"

CNetUtil::CNetUtil(uint16_t index) : streamIndex(index), ctrl_(std::make_unique<CRtspCtrl>()) {}

CNetUtil::~CNetUtil() {
    if (ctrl_) {
        ctrl_->Stop();
        ctrl_->DestroyHandle();
        ctrl_.reset();
    }
}
