// A user who types the login the moment the form appears: the program may still be finishing its
// start-up (on a busy machine its once-only focus move comes late), and no key typed may be lost.
#include "XSession.h"

namespace e2e {

// Three fresh starts of the program and the camera, each logged in as soon as the form is on the
// screen: every one reaches the camera and shows the moving picture.
TEST_F(ProgramOnX, LogInTypedTheMomentTheFormAppearsReachesTheCamera) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(LogIn());
        StopProgram();
    }
}

}  // namespace e2e
