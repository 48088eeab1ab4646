#pragma once
// Shared by the renderer tests and the render benchmark: a synthetic planar picture of known colour
// blocks, the colour each block must show, and an X server of our own (Xvfb) for the OpenGL path.
// Header-only so that the benchmark can use it too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace drawtest {

struct Yuv {
    uint8_t y, u, v;
};

// Eight colour blocks in two rows of four: white, black, red, green, blue, yellow, grey, cyan.
const Yuv kBlocks[8] = {{235, 128, 128}, {16, 128, 128}, {81, 90, 240},   {145, 54, 34},
                        {41, 240, 110},  {210, 16, 146}, {128, 128, 128}, {170, 166, 16}};

inline int BlockAt(int x, int y, int width, int height) {
    return (y * 2 / height) * 4 + (x * 4 / width);
}

// A tightly packed Y, U, V picture of the eight blocks (width a multiple of 8, height of 4).
inline std::vector<uint8_t> BlocksPicture(int width, int height) {
    std::vector<uint8_t> p(size_t(width) * height * 3 / 2);
    uint8_t* u = p.data() + size_t(width) * height;
    uint8_t* v = u + size_t(width / 2) * (height / 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p[size_t(y) * width + x] = kBlocks[BlockAt(x, y, width, height)].y;
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            const Yuv& b = kBlocks[BlockAt(2 * x, 2 * y, width, height)];
            u[size_t(y) * (width / 2) + x] = b.u;
            v[size_t(y) * (width / 2) + x] = b.v;
        }
    return p;
}

// BT.601 studio range, in floating point: what a block must look like on the screen.
inline QColor Expected(const Yuv& c) {
    const double y = 1.164383 * (c.y - 16), u = c.u - 128.0, v = c.v - 128.0;
    auto clamp = [](double x) { return std::clamp(int(std::lround(x)), 0, 255); };
    return QColor(clamp(y + 1.596027 * v), clamp(y - 0.391762 * u - 0.812968 * v), clamp(y + 2.017232 * u));
}

inline int ColourDistance(QColor a, QColor b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// "" when the centre of each block in `image` (a picture of the blocks over its whole area) shows the
// block's colour within `tolerance`; else which blocks do not.
inline std::string BlockMismatches(const QImage& image, int tolerance) {
    if (image.isNull()) return "no image";
    std::string out;
    for (int b = 0; b < 8; ++b) {
        const int x = (b % 4) * image.width() / 4 + image.width() / 8;
        const int y = (b / 4) * image.height() / 2 + image.height() / 4;
        const QColor got = image.pixelColor(x, y), want = Expected(kBlocks[b]);
        if (ColourDistance(got, want) <= tolerance) continue;
        out += "block " + std::to_string(b) + " at " + std::to_string(x) + "," + std::to_string(y) + ": " +
               got.name().toStdString() + " instead of " + want.name().toStdString() + "; ";
    }
    return out;
}

// An Xvfb server on a free display number, ended with the object.
class Xvfb {
public:
    Xvfb() = default;
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    ~Xvfb() { Stop(); }

    // Starts the server and waits (bounded) until it names its display; false with the reason otherwise.
    bool Start(const char* screen = "1280x1024x24", int timeoutMs = 15000) {
        int fds[2];
        if (pipe(fds) != 0) return Fail("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string screenArg = screen;
        const char* argv[] = {"Xvfb",      "-displayfd", "3",        "-screen", "0", screenArg.c_str(),
                              "-nolisten", "tcp",        "-noreset", nullptr};
        const int rc =
            posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid_ = -1;
            return Fail("Xvfb cannot be started (is the xvfb package installed?)");
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (number.find('\n') == std::string::npos) {
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     deadline - std::chrono::steady_clock::now())
                                     .count());
            pollfd p{fds[0], POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) break;
            char buf[32];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, size_t(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            Stop();
            return Fail("Xvfb did not name its display in time");
        }
        number.resize(number.find('\n'));
        display_ = std::string(1, ':').append(number);
        return true;
    }

    // Ends the server: SIGTERM, and SIGKILL when it has not gone within five seconds.
    void Stop() {
        if (pid_ <= 0) return;
        const int pidfd = int(syscall(SYS_pidfd_open, pid_, 0));
        kill(pid_, SIGTERM);
        pollfd p{pidfd, POLLIN, 0};
        if (pidfd < 0 || poll(&p, 1, 5000) <= 0) kill(pid_, SIGKILL);
        if (pidfd >= 0) close(pidfd);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    const std::string& Display() const { return display_; }
    const std::string& Error() const { return error_; }

private:
    bool Fail(const char* why) {
        error_ = why;
        return false;
    }
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

}  // namespace drawtest
