#pragma once

#include "ctl/CommandLine.h"

/** What each of tamrinctl's commands does; the tables of the command line name them. */
namespace Commands
{
int help (const Invocation&, Console&);
int version (const Invocation&, Console&);
int ports (const Invocation&, Console&);
int show (const Invocation&, Console&);
int apply (const Invocation&, Console&);
/** stereo and split: the mode its row carries (Invocation::mode). */
int chooseMode (const Invocation&, Console&);
int watch (const Invocation&, Console&);
} // namespace Commands
