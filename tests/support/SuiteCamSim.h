#pragma once
// One camera simulator (HTTP and CGI only) shared by all tests of a suite: the suite's
// SetUpTestSuite calls Start, its TearDownTestSuite calls Stop, and each test checks Get().
#include <gtest/gtest.h>

#include <memory>

#include "support/CamSim.h"

namespace testsupport {

template <class Suite>
class SuiteCamSim {
  public:
    static void Start() {
        CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        sim_ = std::make_unique<CamSim>();
        if (!sim_->Start(o)) {
            ADD_FAILURE() << sim_->Error().toStdString();
            sim_.reset();
        }
    }
    static void Stop() { sim_.reset(); }
    static CamSim* Get() { return sim_.get(); }

  private:
    static inline std::unique_ptr<CamSim> sim_;
};

}  // namespace testsupport
