#pragma once

#include <juce_events/juce_events.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

/** Runs a program as a process of its own while this process's message loop
    goes on, so that the program may talk to what the test runs here: its
    standard output and error apart, and its exit status.
*/
struct ChildRun
{
    std::string out, err;
    int status = -1;

    ChildRun (const juce::StringArray& command)
    {
        int outPipe[2], errPipe[2];

        if (pipe (outPipe) != 0 || pipe (errPipe) != 0)
            return;

        // Made before the fork: the child only execs, allocating nothing.
        std::vector<std::string> arguments;

        for (auto& c : command)
            arguments.push_back (c.toStdString());

        std::vector<char*> argv;

        for (auto& a : arguments)
            argv.push_back (a.data());

        argv.push_back (nullptr);

        auto child = fork();

        if (child == 0)
        {
            dup2 (outPipe[1], 1);
            dup2 (errPipe[1], 2);
            close (outPipe[0]);
            close (errPipe[0]);
            execv (argv[0], argv.data());
            _exit (127);
        }

        close (outPipe[1]);
        close (errPipe[1]);
        fcntl (outPipe[0], F_SETFL, O_NONBLOCK);
        fcntl (errPipe[0], F_SETFL, O_NONBLOCK);

        for (;;)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            readFrom (outPipe[0], out);
            readFrom (errPipe[0], err);

            int wstatus = 0;

            if (waitpid (child, &wstatus, WNOHANG) == child)
            {
                status = WIFEXITED (wstatus) ? WEXITSTATUS (wstatus) : 128 + WTERMSIG (wstatus);
                break;
            }
        }

        readFrom (outPipe[0], out);
        readFrom (errPipe[0], err);
        close (outPipe[0]);
        close (errPipe[0]);
    }

private:
    static void readFrom (int fd, std::string& text)
    {
        char buffer[4096];

        for (ssize_t n; (n = read (fd, buffer, sizeof (buffer))) > 0;)
            text.append (buffer, (size_t) n);
    }
};
