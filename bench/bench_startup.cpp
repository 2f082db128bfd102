// Start-up of this program against a peer OCR desktop program and a floor (a bare Qt 5 widget
// window built with this bench), all measured from outside the same way. Runs alternate one by
// one (ours, peer, floor, ours, ...) so that the machine's load falls alike on all three, and
// every figure is the median over the runs. Per run, from the process start:
//   first  the first viewable top-level window of the process, of any size (our splash);
//   shown  the main window (its title, at least 600 x 400) is viewable;
//   idle   the main window's picture last changed: it then holds still for SettleMs, which is
//          not counted;
//   VmHWM  the process's peak resident memory, read from /proc at idle, before the kill.
// Each run gets its own empty HOME and XDG_CONFIG_HOME, and a settings file left beside our
// executable is moved aside for the whole bench, so no run reads what another wrote.
//
// Run under Xvfb:  xvfb-run -a -s "-screen 0 1280x1024x24" bench_startup [runs] [-v] [build...]
// Each further build of this program given (the path of its executable, say of the code before
// a change) joins the alternation under its path.
// Bare Xvfb has no window manager, so showMaximized leaves a window at its own size: the
// figures are those of unmaximised windows (ours 1005 x 705).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int SettleMs = 150;
constexpr int TimeoutMs = 60000;
constexpr int DefaultRuns = 7;

struct Program
{
    const char *name;
    std::string path;
    const char *title;
};

struct Sample
{
    double firstMs = -1, shownMs = -1, idleMs = -1;
    long hwmKb = -1;
};

struct Found
{
    Window window = 0;
    int width = 0, height = 0;
};

double Since(Clock::time_point start, Clock::time_point at)
{
    return std::chrono::duration<double, std::milli>(at - start).count();
}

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

long WindowPid(Display *display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data)
            == Success
        && data) {
        if (type == XA_CARDINAL && format == 32 && items == 1)
            pid = long(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return pid;
}

// The viewable windows of the process among the root's children and grandchildren: whether
// there is any, and the largest of the title that is at least 600 x 400.
Found FindWindows(Display *display, Atom pidAtom, pid_t pid, const char *title, bool *any)
{
    Found best;
    *any = false;
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return best;
    auto consider = [&](Window w) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, w, &attributes) || attributes.map_state != IsViewable)
            return;
        if (WindowPid(display, w, pidAtom) != pid)
            return;
        *any = true;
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

// A hash of every pixel of the window, so that no small change goes unseen.
unsigned long long Picture(Display *display, const Found &found)
{
    XImage *image = XGetImage(display, found.window, 0, 0, unsigned(found.width),
                              unsigned(found.height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long long hash = 1469598103934665603ULL;
    const size_t bytes = size_t(image->bytes_per_line) * size_t(image->height);
    const auto *data = reinterpret_cast<const unsigned char *>(image->data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        unsigned long long word;
        memcpy(&word, data + i, 8);
        hash = (hash ^ word) * 1099511628211ULL;
    }
    for (; i < bytes; ++i)
        hash = (hash ^ data[i]) * 1099511628211ULL;
    XDestroyImage(image);
    return hash;
}

long PeakKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Windows come and go while they are looked at: a vanished one is simply skipped.
int IgnoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

// The environment of a run: the caller's, with the user's folders replaced by empty ones of
// the run and the window system left to the display.
std::vector<std::string> RunEnvironment(const std::string &home, const std::string &config)
{
    static const char *const dropped[]
        = {"HOME=",           "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",
           "XDG_CACHE_HOME=", "XDG_STATE_HOME=",  "QT_QPA_PLATFORM="};
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        bool keep = true;
        for (const char *prefix : dropped)
            keep = keep && strncmp(*entry, prefix, strlen(prefix)) != 0;
        if (keep)
            result.emplace_back(*entry);
    }
    result.push_back("HOME=" + home);
    result.push_back("XDG_CONFIG_HOME=" + config);
    return result;
}

bool StartOnce(Display *display, const Program &program, Sample *sample)
{
    char pattern[] = "/tmp/bench-startup-XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("mkdtemp");
        return false;
    }
    const std::string runDir = pattern;
    const std::string home = runDir + "/home", config = runDir + "/config";
    mkdir(home.c_str(), 0700);
    mkdir(config.c_str(), 0700);
    std::vector<std::string> environment = RunEnvironment(home, config);
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    std::string path = program.path;
    char *argv[] = {path.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (const int error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data())) {
        fprintf(stderr, "%s: cannot start (%s)\n", program.path.c_str(), strerror(error));
        std::system(("rm -rf '" + runDir + "'").c_str());
        return false;
    }
    Found found;
    unsigned long long last = 0;
    auto lastChange = Clock::now();
    bool idle = false;
    while (Clock::now() - start < std::chrono::milliseconds(TimeoutMs)) {
        if (!found.window) {
            bool any = false;
            found = FindWindows(display, pidAtom, pid, program.title, &any);
            const auto now = Clock::now();
            if (any && sample->firstMs < 0)
                sample->firstMs = Since(start, now);
            if (found.window) {
                sample->shownMs = Since(start, now);
                last = Picture(display, found);
                lastChange = Clock::now();
            }
        } else {
            const unsigned long long now = Picture(display, found);
            if (now != last) {
                last = now;
                lastChange = Clock::now();
            } else if (Clock::now() - lastChange >= std::chrono::milliseconds(SettleMs)) {
                sample->idleMs = Since(start, lastChange);
                idle = true;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(found.window ? 5 : 1));
    }
    if (idle)
        sample->hwmKb = PeakKb(pid);
    else {
        const bool alive = waitpid(pid, nullptr, WNOHANG) == 0;
        fprintf(stderr, "%s: no idle window (window %s, process %s)\n", program.name,
                found.window ? "found" : "not found", alive ? "running" : "gone");
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::system(("rm -rf '" + runDir + "'").c_str());
    return idle;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Figure(const std::vector<double> &values)
{
    if (values.empty())
        return "-";
    char text[64];
    snprintf(text, sizeof text, "%.0f [%.0f-%.0f]", Median(values),
             *std::min_element(values.begin(), values.end()),
             *std::max_element(values.begin(), values.end()));
    return text;
}

// The settings file a developer's run leaves beside the executable, moved aside while the
// bench runs.
struct AsideFile
{
    std::string path, aside;
    bool moved = false;

    explicit AsideFile(const std::string &executable)
    {
        const size_t slash = executable.rfind('/');
        path = (slash == std::string::npos ? std::string(".") : executable.substr(0, slash))
               + "/.mysettings";
        aside = path + ".bench-aside";
        moved = access(path.c_str(), F_OK) == 0 && rename(path.c_str(), aside.c_str()) == 0;
    }
    // A run that wrote one beside the executable must not hand it to the next.
    void Clean() const { unlink(path.c_str()); }
    ~AsideFile()
    {
        Clean();
        if (moved)
            rename(aside.c_str(), path.c_str());
    }
};

volatile std::sig_atomic_t interrupted = 0;

void Interrupt(int)
{
    interrupted = 1;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = DefaultRuns;
    bool verbose = false;
    std::vector<std::string> builds;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-v") == 0)
            verbose = true;
        else if (atoi(argv[i]) > 0)
            runs = atoi(argv[i]);
        else
            builds.emplace_back(argv[i]);
    }
    runs = std::max(runs, 5);

    // The server may still be settling when the bench starts.
    Display *display = nullptr;
    for (int tries = 0; !display && tries < 50; ++tries) {
        display = XOpenDisplay(nullptr);
        if (!display)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!display) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    signal(SIGINT, Interrupt);
    signal(SIGTERM, Interrupt);

    std::vector<Program> programs = {{"quillora", QUILLORA_PROGRAM, "Quillora"},
                                     {"peer", "/usr/bin/gimagereader-qt5", "gImageReader"},
                                     {"floor", QUILLORA_FLOOR_PROGRAM, "Startup Floor"}};
    for (const std::string &build : builds)
        programs.push_back({build.c_str(), build, "Quillora"});
    programs.erase(std::remove_if(programs.begin(), programs.end(),
                                  [](const Program &p) {
                                      const bool missing = access(p.path.c_str(), X_OK) != 0;
                                      if (missing)
                                          fprintf(stderr, "%s (%s) not installed: skipped\n",
                                                  p.name, p.path.c_str());
                                      return missing;
                                  }),
                   programs.end());
    std::vector<std::unique_ptr<AsideFile>> settings;
    for (const Program &program : programs)
        if (strcmp(program.title, "Quillora") == 0)
            settings.push_back(std::make_unique<AsideFile>(program.path));

    std::vector<std::vector<Sample>> samples(programs.size());
    for (int run = 0; run < runs && !interrupted; ++run) {
        for (size_t p = 0; p < programs.size() && !interrupted; ++p) {
            for (const auto &file : settings)
                file->Clean();
            Sample sample;
            if (StartOnce(display, programs[p], &sample)) {
                samples[p].push_back(sample);
                if (verbose)
                    printf("run %d %-9s first %6.1f shown %6.1f idle %6.1f VmHWM %ld kB\n", run,
                           programs[p].name, sample.firstMs, sample.shownMs, sample.idleMs,
                           sample.hwmKb);
            }
        }
    }

    printf("\nMedians of %d alternating runs [min-max], ms from process start; VmHWM in MB at "
           "idle.\n",
           runs);
    printf("No window manager under bare Xvfb: showMaximized does nothing, so each main window "
           "keeps its own size.\n\n");
    printf("%-9s %5s %-18s %-18s %-18s %-18s %-18s\n", "program", "runs", "first", "shown", "idle",
           "idle-shown", "VmHWM");
    for (size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> first, shown, idle, settle, hwm;
        for (const Sample &s : samples[p]) {
            first.push_back(s.firstMs);
            shown.push_back(s.shownMs);
            idle.push_back(s.idleMs);
            settle.push_back(s.idleMs - s.shownMs);
            hwm.push_back(s.hwmKb / 1024.0);
        }
        printf("%-9s %5zu %-18s %-18s %-18s %-18s %-18s\n", programs[p].name, samples[p].size(),
               Figure(first).c_str(), Figure(shown).c_str(), Figure(idle).c_str(),
               Figure(settle).c_str(), Figure(hwm).c_str());
    }
    XCloseDisplay(display);
    return interrupted ? 130 : 0;
}
