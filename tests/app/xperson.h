#pragma once

// A person at the display, for tests in which the program runs its own event loop
// (QApplication::exec) as main runs it. A thread of the test moves the pointer, clicks and
// types through the X server (XTest), sends the window manager's close requests, and looks
// at the program only by asking its GUI thread, so nothing of the program is touched from
// another thread. What the program logs while it closes is kept, so a step that waits on it
// waits for a state, and a run that stops shows where.

#include "closerequest.h"
#include "hangguard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

// The lines the program logs, kept from any thread.
class LogKeeper
{
public:
    LogKeeper()
    {
        keeper = this;
        previous = qInstallMessageHandler(&LogKeeper::Keep);
    }
    ~LogKeeper()
    {
        qInstallMessageHandler(previous);
        keeper = nullptr;
    }
    LogKeeper(const LogKeeper &) = delete;
    LogKeeper &operator=(const LogKeeper &) = delete;

    // How many kept lines of the category contain text.
    int Count(const char *category, const QString &text) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (const QString &line : lines)
            n += line.startsWith(QLatin1String(category)) && line.contains(text);
        return n;
    }
    QStringList Lines() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

private:
    static void Keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (LogKeeper *k = keeper) {
            std::lock_guard<std::mutex> lock(k->mutex);
            k->lines << QString::fromUtf8(context.category ? context.category : "default")
                            + QLatin1String(": ") + text;
        }
        // The closing road is kept here and shown with a failure, not printed line by line.
        const bool closing
            = context.category && std::strcmp(context.category, "quillora.closing") == 0;
        if (keeper && keeper->previous && !closing)
            keeper->previous(type, context, text);
    }

    static inline LogKeeper *keeper = nullptr;
    QtMessageHandler previous = nullptr;
    mutable std::mutex mutex;
    QStringList lines;
};

class XPerson
{
public:
    XPerson()
        : display(XOpenDisplay(nullptr))
    {
    }
    ~XPerson()
    {
        if (display)
            XCloseDisplay(display);
    }
    XPerson(const XPerson &) = delete;
    XPerson &operator=(const XPerson &) = delete;

    bool Ready() const { return display != nullptr; }

    // Runs probe on the GUI thread, in whichever of its event loops runs, and returns what
    // it gave; fallback when the GUI thread did not answer within ms.
    template<class T> T Ask(std::function<T()> probe, T fallback = T(), int ms = HangGuardMs)
    {
        auto promise = std::make_shared<std::promise<T>>();
        std::future<T> answer = promise->get_future();
        {
            std::lock_guard<std::mutex> lock(tasks.mutex);
            tasks.waiting.push_back([promise, probe] { promise->set_value(probe()); });
        }
        // The queued call carries nothing: the probe goes over under the mutex, which
        // ThreadSanitizer sees, not inside Qt's queue, which it does not.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { RunTask(); }, Qt::QueuedConnection);
        if (answer.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready)
            return fallback;
        return answer.get();
    }
    void Do(std::function<void()> step)
    {
        Ask<bool>([step] {
            step();
            return true;
        });
    }

    // Asks until the probe holds; false when it still does not after ms.
    bool WaitFor(std::function<bool()> probe, int ms = HangGuardMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            if (Ask<bool>(probe, false, ms))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    void Click(QPoint global)
    {
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }

    // Presses the left button at from, moves the pointer to to in steps a person's hand makes,
    // and lets go there.
    void Drag(QPoint from, QPoint to)
    {
        XTestFakeMotionEvent(display, -1, from.x(), from.y(), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            Pause(15);
            XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
            XFlush(display);
        }
        Pause(15);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }

    void Key(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
    }

    // The window that the display gives the keys to.
    unsigned long KeyboardWindow()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        return focus;
    }

    // The close button of a window manager's frame.
    static void CloseRequest(unsigned long window) { SendCloseRequest(window); }

    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    // On the GUI thread: runs the oldest probe handed over, outside the lock (a probe may run
    // an event loop, in which the next ones are run). One probe for each queued call: a probe
    // asked right after another's answer runs after the events posted before it, not at once
    // in the call that ran the first, so it sees what they did.
    static void RunTask()
    {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(tasks.mutex);
            if (tasks.waiting.empty())
                return;
            task = std::move(tasks.waiting.front());
            tasks.waiting.pop_front();
        }
        task();
    }

    static inline struct
    {
        std::mutex mutex;
        std::deque<std::function<void()>> waiting;
    } tasks;
    Display *display;
};
