"""Runs a command where there is a real ALSA sequencer: right here where
/dev/snd/seq is usable (a Linux desktop), elsewhere (CI, machines without
sound) in a throw-away QEMU guest that has one (scripts/run-in-guest), which
sees this machine's files at the same paths. Either way the command finds
src/testing, and the folders given, on PYTHONPATH, and writes no bytecode
into the tree.

Usage: python3 -m sequencer [--say NAME] [--timeout SECONDS] [--path FOLDER]...
                            [--env NAME=VALUE]... -- COMMAND [ARG]...
  --say NAME       says where it runs, in lines that start with NAME
  --timeout        the most the command may take in the guest (default 1800;
                   GUEST_TIMEOUT, where set, overrides it)
  --env            set for the command, here and in the guest
In the guest TAMRIN_EMULATED=1 tells the command that everything takes some
ten times as long. The exit status is the command's."""

import argparse
import os
import shlex
import sys

TESTING = os.path.dirname(os.path.abspath(__file__))
RUN_IN_GUEST = os.path.join(TESTING, "..", "..", "scripts", "run-in-guest")


def usable_here():
    return os.access("/dev/snd/seq", os.R_OK | os.W_OK)


def main():
    parser = argparse.ArgumentParser(prog="sequencer")
    parser.add_argument("--say")
    parser.add_argument("--timeout", type=int, default=1800)
    parser.add_argument("--path", action="append", default=[])
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    env = dict(item.split("=", 1) for item in args.env)
    env["PYTHONPATH"] = ":".join([TESTING, *map(os.path.abspath, args.path)])
    env["PYTHONDONTWRITEBYTECODE"] = "1"

    if usable_here():
        if args.say:
            print(f"{args.say}: on this machine's ALSA sequencer", flush=True)
        os.execvpe(args.command[0], args.command, dict(os.environ, **env))

    if args.say:
        print(f"{args.say}: no ALSA sequencer here; in a QEMU guest", flush=True)
    env["TAMRIN_EMULATED"] = "1"
    guest = dict(os.environ)
    guest.setdefault("GUEST_TIMEOUT", str(args.timeout))
    guest.setdefault("GUEST_CPUS", "1")
    guest.update({f"GUEST_ENV_{name}": value for name, value in env.items()})
    # The guest is a throw-away copy of this machine: the settings this
    # machine keeps for all users are not the command's.
    snippet = "rm -rf /var/Vantrel && exec " + shlex.join(args.command)
    os.execve(RUN_IN_GUEST, [RUN_IN_GUEST, "-c", snippet], guest)


if __name__ == "__main__":
    sys.exit(main())
