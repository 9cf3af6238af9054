"""The parts of cmake/bundled.py: what the link took and the licences of its
members, and each file the script writes."""
