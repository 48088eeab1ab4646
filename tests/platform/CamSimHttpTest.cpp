/*
 * Starts the camera simulator with only its HTTP port, sends raw request bytes and checks the raw
 * replies, so malformed requests can be tried as well. A script changes the answer for one path
 * prefix, and paths without one get a 404.
 */
#include <gtest/gtest.h>

#include "support/CamSim.h"

using testsupport::CamSim;

// The simulator's HTTP port itself: lenient request lines and test scripting.
TEST(CamSimHttp, LenientRequestLinesAndScripts) {
    CamSim sim;
    CamSim::Options o;
    o.rtsp = false;
    o.http = true;
    ASSERT_TRUE(sim.Start(o)) << sim.Error().toStdString();
    // The spaces inside the version token break the standard form.
    QByteArray a = testsupport::RawExchange(sim.HttpPort(), "GET /nothing HTTP / 1.1\r\n\r\n");
    EXPECT_TRUE(a.startsWith("HTTP/1.0 404")) << a.toStdString();
    ASSERT_TRUE(sim.Script(R"({"prefix": "/y", "action": "reply", "status": 200, "body": "scripted"})"));
    a = testsupport::RawExchange(sim.HttpPort(), "GET /y HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(a.endsWith("\r\n\r\nscripted")) << a.toStdString();
    a = testsupport::RawExchange(sim.HttpPort(), "GET /y HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(a.startsWith("HTTP/1.0 404"));  // the script applied once
    ASSERT_TRUE(sim.Script(R"({"prefix": "/z", "action": "close"})"));
    // An empty exchange means not even a status line was sent.
    EXPECT_TRUE(testsupport::RawExchange(sim.HttpPort(), "GET /z HTTP/1.0\r\n\r\n").isEmpty());
}
