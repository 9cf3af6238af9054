"""The parts of cmake/release/third-party.py: what the link took, the
licences of the libraries in it, and each file the script writes."""
