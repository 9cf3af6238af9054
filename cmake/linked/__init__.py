"""The parts of cmake/bundled.py: what the link took, the licences of the
libraries in it, and each file the script writes."""
