#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <io.h>

void occupyClosedStandardStreams()
{
    // A program started without a console, or with a stream closed, has no
    // handle behind that descriptor; NUL stands in, opened the other way round.
    for (auto stream : { 0, 1, 2 })
    {
        if (_get_osfhandle (stream) != -1)
            continue;

        auto standIn = _open ("NUL", stream == 0 ? _O_WRONLY : _O_RDONLY);

        if (standIn >= 0 && standIn != stream)
        {
            _dup2 (standIn, stream);
            _close (standIn);
        }
    }
}

StandardOutput::StandardOutput()
{
    setp (buffer, buffer + sizeof (buffer));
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
    auto left = (unsigned int) (pptr() - pbase());

    while (left > 0 && error == 0)
    {
        // Through the C library's descriptor, in its text mode, as std::cout writes.
        auto written = _write (1, data, left);

        if (written > 0)
        {
            data += written;
            left -= (unsigned int) written;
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
