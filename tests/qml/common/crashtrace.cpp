/*
 * Installs one handler for five fatal signals, which writes a report and then lets the process die
 * of the same signal. What the handler needs is prepared at installation: the path of gdb, the
 * loaded unwinder and a separate stack. On other systems and under AddressSanitizer the function
 * is empty, so callers need no condition.
 */
#include "crashtrace.h"

#if defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define QUORVEL_ASAN 1
#  endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by this macro, Clang by the __has_feature test above.
#  define QUORVEL_ASAN 1
#endif

#if defined(__linux__) && !defined(QUORVEL_ASAN)

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int FatalSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };

char gdbPath[256];
// Set by the first report. A second fatal signal, for example from a fault inside the handler,
// skips the report and goes straight to the default action.
volatile sig_atomic_t entered = 0;

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void writeText(const char *text)
{
    size_t left = strlen(text);
    while (left > 0) {
        // write() may take only part of the text or be interrupted; the loop continues after both
        // and gives up on other errors.
        const ssize_t n = write(STDERR_FILENO, text, left);
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0) {
            text += n;
            left -= size_t(n);
        }
    }
}

// Lets gdb attach to this process and print every thread, for at most a minute.
void gdbTrace()
{
    if (gdbPath[0] == '\0')
        return;
    char pid[32];
    snprintf(pid, sizeof pid, "%d", int(getpid()));
    // Yama lets only an appointed tracer attach to a running process.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execl(gdbPath, "gdb", "-nx", "-batch", "-p", pid, "-ex", "set confirm off",
              "-ex", "thread apply all bt", static_cast<char *>(nullptr));
        // Reached only if gdb could not be started; _exit() leaves without running the exit
        // handlers copied from the parent.
        _exit(127);
    }
    if (child < 0)
        return;
    const timespec step = { 0, 100 * 1000 * 1000 };
    // 600 steps of 100 ms make the minute. waitpid() returns 0 while gdb still runs; any other
    // result ends the wait.
    for (int i = 0; i < 600; ++i) {
        if (waitpid(child, nullptr, WNOHANG) != 0)
            return;
        nanosleep(&step, nullptr);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

void onFatalSignal(int sig, siginfo_t *info, void *)
{
    if (!entered) {
        entered = 1;
        char line[512];
        snprintf(line, sizeof line, "\n=== %s: %s (signal %d) at address %p; stack of the crashing thread: ===\n",
                 program_invocation_short_name, signalName(sig), sig, info ? info->si_addr : nullptr);
        writeText(line);
        void *frames[128];
        const int count = backtrace(frames, 128);
        backtrace_symbols_fd(frames, count, STDERR_FILENO);
        writeText("=== end of stack ===\n");
        gdbTrace();
    }
    // The signal is blocked while its handler runs, so the raised one takes effect on return and
    // the parent process sees the true cause of death.
    signal(sig, SIG_DFL);
    raise(sig);
}

void findGdb()
{
    const char *path = getenv("PATH");
    if (!path)
        return;
    const char *dir = path;
    while (*dir) {
        const char *end = strchr(dir, ':');
        const size_t length = end ? size_t(end - dir) : strlen(dir);
        // The 5 bytes are "/gdb" and its closing zero, so a directory may have up to 250
        // characters in the 256-byte buffer.
        if (length > 0 && length + 5 < sizeof gdbPath) {
            memcpy(gdbPath, dir, length);
            memcpy(gdbPath + length, "/gdb", 5);
            if (access(gdbPath, X_OK) == 0)
                return;
        }
        if (!end)
            break;
        dir = end + 1;
    }
    // The buffer still holds the last path tried; empty is what tells gdbTrace() that there is no
    // gdb.
    gdbPath[0] = '\0';
}

} // namespace

void installCrashTrace()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    // backtrace() loads its unwinder on first use; do that now, not in the handler.
    void *frames[4];
    backtrace(frames, 4);
    findGdb();

    // A stack of its own, so that a stack overflow still reports.
    static char altStack[64 * 1024];
    stack_t stack = {};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : FatalSignals)
        sigaction(sig, &action, nullptr);
}

#else

void installCrashTrace()
{
}

#endif
