#include "engine/BackgroundPriority.h"

#if defined(__linux__)
 #include <cerrno>
 #include <sys/resource.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#elif defined(_WIN32)
 #include <windows.h>
#endif

namespace
{
thread_local bool priorityLowered = false;
}

bool isThisThreadsPriorityLowered()
{
    return priorityLowered;
}

void lowerThisThreadsPriority()
{
    if (priorityLowered)
        return;

    priorityLowered = true;

#if defined(__linux__)
    // On Linux a thread's nice value is its own, addressed by its thread id; the process's id
    // addresses its first thread, the message thread. Counting from that one keeps a thread
    // started by an already lowered thread (a pool's) at the same level rather than lower still.
    errno = 0;
    const int messageThreadNice = getpriority (PRIO_PROCESS, (id_t) getpid());

    if (errno == 0)
        setpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid), messageThreadNice + backgroundNiceIncrement);
#elif defined(_WIN32)
    SetThreadPriority (GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#endif
}
