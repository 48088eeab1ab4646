#include <gtest/gtest.h>

#include "net/RtspCtrl.h"
#include "net/SplitUrl.h"

TEST(SplitUrl, Table) {
    struct Case {
        const char* address;
        bool ok;
        const char *scheme, *host, *port, *path;  // "-" = left untouched
    } cases[] = {
        {"rtsp://192.168.0.5:554/h264", true, "rtsp", "192.168.0.5", "554", "h264"},
        {"rtsp://cam/jpeg", true, "rtsp", "cam", "-", "jpeg"},
        {"rtsp://cam:8554", true, "rtsp", "cam", "8554", "-"},
        {"cam:80/x/y", true, "-", "cam", "80", "x/y"},
        {"rtsp//cam/h264", false, "-", "-", "-", "-"},
        {"", false, "-", "-", "-", "-"},
        {"rtsp://cam:12345678/h264", false, "-", "-", "-", "-"},
    };
    for (const auto& c : cases) {
        QString scheme = "-", host = "-", port = "-", path = "-";
        EXPECT_EQ(SplitUrl(QString::fromUtf8(c.address), &scheme, &host, &port, &path), c.ok) << c.address;
        if (!c.ok) continue;
        EXPECT_EQ(scheme, c.scheme) << c.address;
        EXPECT_EQ(host, c.host) << c.address;
        EXPECT_EQ(port, c.port) << c.address;
        EXPECT_EQ(path, c.path) << c.address;
    }
    EXPECT_FALSE(SplitUrl(QString(), nullptr, nullptr, nullptr, nullptr));
}

TEST(ComposeRtspAddress, Table) {
    struct Case {
        const char *address, *user, *password, *composed;
    } cases[] = {
        {"rtsp://10.0.0.9:554/h264", "webmaster", "secret", "rtsp://webmaster:secret@10.0.0.9:554/h264"},
        // no port: no bare ':' after the host
        {"rtsp://cam/hsub", "u", "p", "rtsp://u:p@cam/hsub"},
        {"rtsp://cam/jpeg", "", "", "rtsp://:@cam/jpeg"},
        // credentials are userinfo, not part of the host or the path
        {"rtsp://cam:554/h264", "web master", "p@ss/w:rd#?", "rtsp://web%20master:p%40ss%2Fw%3Ard%23%3F@cam:554/h264"},
        {"RTSP://cam/h264", "u", "p", "rtsp://u:p@cam/h264"},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(ComposeRtspAddress(c.address, c.user, c.password, &out)) << c.address;
        EXPECT_EQ(out, c.composed);
    }
    std::string out = "unchanged";
    EXPECT_FALSE(ComposeRtspAddress("no-scheme//cam/h264", "u", "p", &out));
    // Only RTSP is read: no other protocol the library knows is reached through a stream address.
    for (const char* other : {"http://cam/live.m3u8", "https://cam/x", "file:///etc/passwd", "rtsps://cam/h264",
                              "rtmp://cam/live", "udp://cam:1234/x", "concat://cam/a"})
        EXPECT_FALSE(ComposeRtspAddress(other, "u", "p", &out)) << other;
    EXPECT_FALSE(ComposeRtspAddress("rtsp://cam/" + QString(300, 'x'), "u", "p", &out));
    EXPECT_EQ(out, "unchanged");
}
