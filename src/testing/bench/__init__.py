"""Benchmarks, each a module run with python3 -m bench.NAME from a thin entry
point in scripts/ that builds what it measures and finds it a real ALSA
sequencer (in a QEMU guest where there is none)."""
