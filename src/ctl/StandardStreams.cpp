#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

void occupyClosedStandardStreams()
{
    // In order: open() takes the lowest free number, which is the stream's own.
    for (auto stream : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO })
    {
        if (fcntl (stream, F_GETFD) != -1 || errno != EBADF)
            continue;

        auto standIn = open ("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);

        if (standIn >= 0 && standIn != stream)
        {
            dup2 (standIn, stream);
            close (standIn);
        }
    }
}

juce::String finishStandardOutput()
{
    // The first failure's reason: a later flush of a buffer already lost may succeed.
    auto error = 0;
    auto failed = false;

    auto check = [&error, &failed] (bool failedNow)
    {
        if (failedNow && ! failed)
            error = errno;

        failed = failed || failedNow;
    };

    errno = 0;
    std::cout.flush();
    check (std::cout.fail());

    errno = 0;
    check (std::fflush (stdout) != 0);
    check (std::ferror (stdout) != 0);

    if (! failed)
        return {};

    return error != 0 ? juce::String (std::strerror (error)) : juce::String ("an earlier write failed");
}
