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

StandardOutput::StandardOutput()
{
    setp (buffer, buffer + sizeof (buffer));
    // Bytes already in the old buffer must go out before the new one takes over.
    std::cout.flush();
    previous = std::cout.rdbuf (this);
}

StandardOutput::~StandardOutput()
{
    std::cout.flush();
    std::cout.rdbuf (previous);
}

StandardOutput::int_type StandardOutput::overflow (int_type c)
{
    // Makes room first; after a failed write c is refused, which marks std::cout as bad.
    if (sync() != 0)
        return traits_type::eof();

    if (! traits_type::eq_int_type (c, traits_type::eof()))
    {
        *pptr() = traits_type::to_char_type (c);
        pbump (1);
    }

    return traits_type::not_eof (c);
}

int StandardOutput::sync()
{
    auto* data = pbase();
    auto left = (size_t) (pptr() - pbase());

    // write() may take only part of the data: if it takes 1000 of 4096 bytes, the other 3096 are
    // tried again.
    while (left > 0 && error == 0)
    {
        auto written = ::write (STDOUT_FILENO, data, left);

        if (written > 0)
        {
            data += written;
            left -= (size_t) written;
        }
        else if (written == 0)
        {
            error = EIO; // no progress, and no reason given
        }
        else if (errno != EINTR)
        {
            error = errno;
        }
    }

    // What could not be written is dropped, as the C library does.
    setp (buffer, buffer + sizeof (buffer));
    return error == 0 ? 0 : -1;
}

juce::String StandardOutput::finish()
{
    std::cout.flush();

    // Whatever went through the C library's stdout instead.
    errno = 0;
    // ferror also catches a write that failed before this flush, whose errno is no longer known.
    auto cFailed = std::fflush (stdout) != 0 || std::ferror (stdout) != 0;
    auto cError = errno;

    if (error != 0)
        return std::strerror (error);

    if (cFailed)
        return cError != 0 ? std::strerror (cError) : "an earlier write failed";

    if (std::cout.fail())
        return "an earlier write failed";

    return {};
}
