/*
 * Marks every descriptor from 3 upward close-on-exec, by one close_range call or, failing that, an
 * fcntl loop.
 */
#include "platform/foundation/ChildDescriptors.h"

#include <QtGlobal>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

void closeInheritedDescriptors()
{
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    rlimit limit{};
    // The loop bound is the soft limit capped at 2^20, or 2^16 when the limit is unknown or
    // unlimited.
    const int end = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        ? int(qMin<rlim_t>(limit.rlim_cur, 1 << 20))
        : 1 << 16;
    for (int fd = 3; fd < end; ++fd)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace platform
