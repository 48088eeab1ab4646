#pragma once
// Runs the ffmpeg tool as the benchmarks' reference and measures it: its own CPU time (user + system,
// from wait4) and the number of frames it reports at the end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace benchtool {

struct FfmpegRun {
    bool ok = false;
    double cpuSeconds = 0;
    long frames = 0;
    std::string log;  // what it wrote to its standard error
};

inline FfmpegRun RunFfmpeg(const std::vector<std::string>& arguments) {
    FfmpegRun run;
    std::vector<std::string> all = {"ffmpeg", "-hide_banner", "-nostdin"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        run.log = "ffmpeg cannot be started";
        return run;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.log.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // The last progress line counts every frame written ("frame=  300 fps=...").
    std::smatch m;
    for (auto it = run.log.cbegin(); std::regex_search(it, run.log.cend(), m, std::regex("frame=\\s*(\\d+)"));
         it = m.suffix().first)
        run.frames = std::stol(m[1]);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.frames > 0;
    return run;
}

}  // namespace benchtool
