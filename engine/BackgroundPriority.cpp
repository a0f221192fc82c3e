#include "engine/BackgroundPriority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

    // On Linux a thread's nice value is its own, addressed by its thread id; the process's id
    // addresses its first thread, the message thread. Counting from that one keeps a thread
    // started by an already lowered thread (a pool's) at the same level rather than lower still.
    errno = 0;
    const int messageThreadNice = getpriority (PRIO_PROCESS, (id_t) getpid());

    if (errno == 0)
        setpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid), messageThreadNice + backgroundNiceIncrement);
}
