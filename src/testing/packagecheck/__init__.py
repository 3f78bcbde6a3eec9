"""The package check (scripts/check-package.sh): python3 -m packagecheck BUILD DEB
with src/testing on PYTHONPATH; its steps that also run alone, each a module."""
