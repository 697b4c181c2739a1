// vivix-load-probe: runs one program on the X display of $DISPLAY for a given time and reports
// what it cost and what it showed: CPU of the whole process and of each thread, frames presented
// per second (pictures put on the screen, counted with the X Damage extension on the root window),
// the time from its start to the first presented frame with content, and its peak resident size.
// bench/saver-load drives it, one display per program.
//
//   vivix-load-probe SECONDS COMMAND [ARGS...]
//
// Prints "key value" lines. The display should be a private X server with a black root
// (Xvfb -br), so that the first non-black pixel is the program's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

struct CpuTimes {
    std::string name;
    double seconds = 0;
};

// utime + stime of a /proc stat file, with the command name.
bool readStat(const std::string& path, CpuTimes& out) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return false;
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return false;
    out.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    // Fields after the name: state is field 3; utime and stime are fields 14 and 15.
    std::vector<std::string> f;
    while (rest >> field)
        f.push_back(field);
    if (f.size() < 13)
        return false;
    const double tick = double(sysconf(_SC_CLK_TCK));
    out.seconds = (std::stod(f[11]) + std::stod(f[12])) / tick;
    return true;
}

long peakRssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// True when a row sample of the screen holds a pixel that is not black.
bool screenHasContent(Display* d, Window root, int width, int height) {
    const int rows = 16;
    for (int i = 0; i < rows; ++i) {
        const int y = (height - 1) * (2 * i + 1) / (2 * rows);
        XImage* img = XGetImage(d, root, 0, y, unsigned(width), 1, AllPlanes, ZPixmap);
        if (img == nullptr)
            continue;
        bool found = false;
        for (int x = 0; x < width && !found; ++x)
            found = (XGetPixel(img, x, 0) & 0xFFFFFF) != 0;
        XDestroyImage(img);
        if (found)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vivix-load-probe SECONDS COMMAND [ARGS...]\n");
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "vivix-load-probe: cannot open the display\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        std::fprintf(stderr, "vivix-load-probe: the X server has no Damage extension\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    XWindowAttributes ra;
    XGetWindowAttributes(d, root, &ra);
    // Raw rectangles: one event for every rectangle a request painted.
    XDamageCreate(d, root, XDamageReportRawRectangles);
    XSync(d, False);

    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::fprintf(stderr, "vivix-load-probe: cannot start %s\n", argv[2]);
        return 1;
    }
    double firstContent = -1;
    Clock::time_point countFrom;
    long frames = 0;
    Clock::time_point lastLook = start;
    Clock::time_point lastBand = start;
    int lastBandY = -1;
    bool exited = false;
    while (secondsSince(start) < seconds) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            exited = true;
            break;
        }
        pollfd pfd{ConnectionNumber(d), POLLIN, 0};
        if (XPending(d) == 0)
            poll(&pfd, 1, 20);
        bool damaged = false;
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != damageEvent + XDamageNotify)
                continue;
            const auto& de = reinterpret_cast<const XDamageNotifyEvent&>(e);
            // A big put arrives as bands, top to bottom, back to back (Xlib splits a large image
            // into requests): a frame starts where the bands restart higher up or after a pause.
            const Clock::time_point now = Clock::now();
            const bool newFrame = de.area.y <= lastBandY ||
                                  std::chrono::duration<double>(now - lastBand).count() > 0.008;
            lastBandY = de.area.y;
            lastBand = now;
            damaged = true;
            if (newFrame && firstContent >= 0)
                ++frames;
        }
        // Until the first picture shows, look at the screen after damage (at most every 5 ms).
        if (damaged && firstContent < 0 &&
            std::chrono::duration<double>(Clock::now() - lastLook).count() > 0.005) {
            lastLook = Clock::now();
            if (screenHasContent(d, root, ra.width, ra.height)) {
                firstContent = secondsSince(start);
                countFrom = Clock::now();
            }
        }
    }
    const double elapsed = secondsSince(start);
    const double shown =
        firstContent >= 0 ? std::chrono::duration<double>(Clock::now() - countFrom).count() : 0;
    CpuTimes total;
    std::vector<std::pair<std::string, double>> threadList;
    const std::string proc = "/proc/" + std::to_string(pid);
    const bool haveTotal = !exited && readStat(proc + "/stat", total);
    if (DIR* dir = opendir((proc + "/task").c_str())) {
        while (dirent* ent = readdir(dir)) {
            if (ent->d_name[0] == '.')
                continue;
            CpuTimes t;
            if (readStat(proc + "/task/" + ent->d_name + "/stat", t))
                threadList.emplace_back(t.name + "/" + ent->d_name, t.seconds);
        }
        closedir(dir);
    }
    const long rss = exited ? 0 : peakRssKb(pid);
    if (!exited) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) != pid; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (exited) {
        std::printf("error exited-early\n");
        return 1;
    }
    std::printf("seconds %.2f\n", elapsed);
    if (haveTotal)
        std::printf("cpu_pct %.1f\n", 100.0 * total.seconds / elapsed);
    for (const auto& [name, secs] : threadList)
        std::printf("thread %s %.1f\n", name.c_str(), 100.0 * secs / elapsed);
    if (firstContent >= 0) {
        std::printf("first_content_ms %.0f\n", firstContent * 1000.0);
        std::printf("presented_fps %.1f\n", shown > 0 ? double(frames) / shown : 0.0);
    } else {
        std::printf("first_content_ms none\npresented_fps 0\n");
    }
    std::printf("peak_rss_mb %.1f\n", double(rss) / 1024.0);
    XCloseDisplay(d);
    return 0;
}
