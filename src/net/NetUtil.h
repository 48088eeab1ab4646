#pragma once
// Holder through which a display window owns one stream reader.
#include <cstdint>
#include <memory>

class CRtspCtrl;

class CNetUtil {
public:
    explicit CNetUtil(uint16_t streamIndex = 0);
    virtual ~CNetUtil();  // destroys the reader's hidden window and the reader (which stops itself)
    CNetUtil(const CNetUtil&) = delete;
    CNetUtil& operator=(const CNetUtil&) = delete;

    CRtspCtrl* Ctrl() const { return ctrl_.get(); }
    uint16_t streamIndex = 0;
    int32_t kind = 1;  // always RTSP

private:
    std::unique_ptr<CRtspCtrl> ctrl_;
};
