#include "LoadedModules.h"

#include <link.h>
#include <dlfcn.h>

#include <string>
#include <vector>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define KGRT_LEAK_CHECKED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
 #define KGRT_LEAK_CHECKED 1
#endif

namespace
{
[[maybe_unused]] std::vector<std::string> loadedPaths()
{
    std::vector<std::string> paths;
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
                     {
                         // The program itself has no name.
                         if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
                             static_cast<std::vector<std::string>*> (data)->push_back (info->dlpi_name);
                         return 0;
                     },
                     &paths);
    return paths;
}
} // namespace

void LoadedModules::keepMappedUntilExit()
{
   #if KGRT_LEAK_CHECKED
    // Opening a loaded object again with RTLD_NODELETE marks it as never to be
    // unmapped; the handle is kept on purpose.
    for (const auto& path : loadedPaths())
        dlopen (path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
   #endif
}
