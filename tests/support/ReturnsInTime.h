#pragma once

#include <csignal>
#include <cstring>

#include <unistd.h>

// Runs fn and returns its result. A call still running after nSeconds (an open or a read
// blocked on a FIFO, say) cannot be stopped: an alarm then says so on standard error and ends
// the test program with a failure, instead of hanging the test run. No thread is started, so
// the process stays as the code under test expects it (a child process it forks inherits no
// alarm).
template <class Fn>
auto ReturnsInTime(Fn fn, unsigned nSeconds = 30) -> decltype(fn())
{
    struct Alarm {
        explicit Alarm(unsigned nLimit)
        {
            struct sigaction action {};
            action.sa_handler = [](int) {
                static const char szText[] = "A call did not return in time: it is blocked.\n";
                [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, szText, sizeof szText - 1);
                _exit(1);
            };
            sigemptyset(&action.sa_mask);
            sigaction(SIGALRM, &action, &m_previous);
            alarm(nLimit);
        }
        ~Alarm()
        {
            alarm(0);
            sigaction(SIGALRM, &m_previous, nullptr);
        }
        struct sigaction m_previous {};
    };
    const Alarm watchdog(nSeconds);
    return fn();
}
