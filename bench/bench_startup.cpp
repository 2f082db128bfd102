// Start-up time to a main window that is shown and idle, for this program and for a peer
// program, measured from outside the same way for both: from the process start until a
// top-level window of the given title, at least 600 x 400, is mapped and its picture has
// stopped changing for SettleMs. The settle time itself is not counted; shown_ms is when the
// window was first seen.

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int SettleMs = 150;
constexpr int TimeoutMs = 60000;

const char peerProgram[] = "/usr/bin/gimagereader-qt5";

struct Found
{
    Window window = 0;
    int width = 0, height = 0;
};

bool TitleMatches(Display *display, Window window, const char *title)
{
    char *name = nullptr;
    bool match = false;
    if (XFetchName(display, window, &name) && name) {
        match = strcasestr(name, title) != nullptr;
        XFree(name);
    }
    return match;
}

// The largest viewable window of the title among the root's children and grandchildren.
Found FindWindow(Display *display, const char *title)
{
    Found best;
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return best;
    auto consider = [&](Window w) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, w, &attributes) || attributes.map_state != IsViewable)
            return;
        if (attributes.width < 600 || attributes.height < 400 || !TitleMatches(display, w, title))
            return;
        if (attributes.width * attributes.height > best.width * best.height)
            best = {w, attributes.width, attributes.height};
    };
    for (unsigned i = 0; i < count; ++i) {
        consider(children[i]);
        Window r, p, *grand = nullptr;
        unsigned n = 0;
        if (XQueryTree(display, children[i], &r, &p, &grand, &n)) {
            for (unsigned j = 0; j < n; ++j)
                consider(grand[j]);
            if (grand)
                XFree(grand);
        }
    }
    if (children)
        XFree(children);
    return best;
}

// A sum over a sparse grid of the window's pixels.
unsigned long long Picture(Display *display, const Found &found)
{
    XImage *image = XGetImage(display, found.window, 0, 0, unsigned(found.width),
                              unsigned(found.height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long long sum = 0;
    for (int y = 0; y < found.height; y += 7)
        for (int x = 0; x < found.width; x += 7)
            sum = sum * 31 + XGetPixel(image, x, y);
    XDestroyImage(image);
    return sum;
}

// Windows come and go while they are looked at: a vanished one is simply skipped.
int IgnoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

// Milliseconds to a shown, idle window; negative when it never came.
double StartOnce(const char *program, const char *title, const std::string &home, double *shownMs)
{
    // The server may still be settling when the benchmark starts.
    Display *display = nullptr;
    for (int tries = 0; !display && tries < 50; ++tries) {
        display = XOpenDisplay(nullptr);
        if (!display)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!display) {
        fprintf(stderr, "no display\n");
        return -1;
    }
    XSetErrorHandler(IgnoreErrors);
    setenv("HOME", home.c_str(), 1);
    char *argv[] = {const_cast<char *>(program), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, program, nullptr, nullptr, argv, environ)) {
        fprintf(stderr, "%s: cannot start (%s)\n", program, strerror(error));
        XCloseDisplay(display);
        return -1;
    }
    double result = -1;
    Found found;
    unsigned long long last = 0;
    auto lastChange = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(TimeoutMs)) {
        if (!found.window) {
            found = FindWindow(display, title);
            if (found.window) {
                *shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                last = Picture(display, found);
                lastChange = Clock::now();
            }
        } else {
            const unsigned long long now = Picture(display, found);
            if (now != last) {
                last = now;
                lastChange = Clock::now();
            } else if (Clock::now() - lastChange >= std::chrono::milliseconds(SettleMs)) {
                result = std::chrono::duration<double, std::milli>(lastChange - start).count();
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (result < 0) {
        const bool alive = waitpid(pid, nullptr, WNOHANG) == 0;
        fprintf(stderr, "%s: no idle window (window %s, process %s)\n", program,
                found.window ? "found" : "not found", alive ? "running" : "gone");
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    return result;
}

void Run(benchmark::State &state, const char *program, const char *title)
{
    if (access(program, X_OK) != 0) {
        state.SkipWithError("program not installed");
        return;
    }
    char pattern[] = "/tmp/bench-startup-XXXXXX";
    const std::string home = mkdtemp(pattern);
    double total = 0, shownTotal = 0;
    for (auto _ : state) {
        double shown = 0;
        const double ms = StartOnce(program, title, home, &shown);
        shownTotal += shown;
        if (ms < 0) {
            state.SkipWithError("no window");
            break;
        }
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    // When the window was first seen, before its picture settled.
    state.counters["shown_ms"] = benchmark::Counter(shownTotal, benchmark::Counter::kAvgIterations);
    std::system(("rm -rf '" + home + "'").c_str());
}

void BM_QuilloraStartup(benchmark::State &state)
{
    Run(state, QUILLORA_PROGRAM, "Quillora");
}

void BM_PeerStartup(benchmark::State &state)
{
    Run(state, peerProgram, "gImageReader");
}

} // namespace

// Alternated runs keep the machine's load alike for both.
BENCHMARK(BM_QuilloraStartup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerStartup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuilloraStartup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerStartup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
