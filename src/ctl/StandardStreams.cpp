#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <fcntl.h>

#if JUCE_WINDOWS
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{
// The C library's descriptors, through each system's own calls.
#if JUCE_WINDOWS
// A program started without a console, or with a stream closed, has no handle
// behind that descriptor.
bool isClosed (int stream) { return _get_osfhandle (stream) == -1; }

int openNullDevice (bool forWriting) { return _open ("NUL", forWriting ? _O_WRONLY : _O_RDONLY); }

void moveDescriptor (int from, int to)
{
    _dup2 (from, to);
    _close (from);
}

// Through the C library's descriptor, in its text mode, as std::cout writes.
int writeToStandardOutput (const char* data, size_t size) { return _write (1, data, (unsigned int) size); }
#else
bool isClosed (int stream)
{
    return fcntl (stream, F_GETFD) == -1 && errno == EBADF;
}

int openNullDevice (bool forWriting) { return open ("/dev/null", forWriting ? O_WRONLY : O_RDONLY); }

void moveDescriptor (int from, int to)
{
    dup2 (from, to);
    close (from);
}

ssize_t writeToStandardOutput (const char* data, size_t size) { return ::write (STDOUT_FILENO, data, size); }
#endif
} // namespace

void occupyClosedStandardStreams()
{
    // In order: opening takes the lowest free number, which is the stream's own.
    // The stand-in is opened the other way round, so that its use fails.
    for (auto stream : { 0, 1, 2 })
    {
        if (! isClosed (stream))
            continue;

        auto standIn = openNullDevice (stream == 0);

        if (standIn >= 0 && standIn != stream)
            moveDescriptor (standIn, stream);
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

    while (left > 0 && error == 0)
    {
        auto written = writeToStandardOutput (data, left);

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
