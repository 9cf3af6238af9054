// Built with the program's flags, for the hardening check: a copy of a size
// that the compiler cannot know goes through the checked memcpy when
// _FORTIFY_SOURCE is on.
#include <cstddef>
#include <cstring>

char fortifyProbeTarget[8];

void fortifyProbe(const char* from, std::size_t size)
{
    std::memcpy(fortifyProbeTarget, from, size);
}
