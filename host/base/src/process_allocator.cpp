// Compiled into the programs that open whole drawings (cadhost, tiefmark, the
// drawing benchmarks) when the build found mimalloc; see
// tiefmark_use_fast_allocator in cmake/ProjectOptions.cmake.
//
// Linked into the executable, mimalloc replaces malloc and operator new for
// the whole process, every shared library and loaded module included, so
// memory never crosses from one allocator to another. A drawing of a few
// hundred megabytes is millions of small objects made one after the other;
// backing mimalloc's segments with transparent huge pages spares most of the
// page faults of building it. Segments the process took before this runs
// (those of the shared libraries' own start-up) keep ordinary pages.
#include <mimalloc.h>

#include <cstdlib>

namespace {

[[maybe_unused]] const bool kLargePages = [] {
    // mimalloc's own variable, where it is set, wins.
    if (!std::getenv("MIMALLOC_LARGE_OS_PAGES")) mi_option_enable(mi_option_large_os_pages);
    return true;
}();

}  // namespace
