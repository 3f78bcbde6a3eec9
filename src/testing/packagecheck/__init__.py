"""The package check's own steps (scripts/check-package.sh), each a module
run with python3 -m packagecheck.NAME with src/testing on PYTHONPATH."""
