#include "parts.h"

#include "publish/publish_keys.h"
#include "settings/profile_file.h"

#include <cstdio>
#include <dlfcn.h>

namespace parts
{

void *entry(const char *file, const char *symbol)
{
    // Looked up by name: the dynamic linker searches this object's run path.
    void *library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "talvik90: cannot load %s: %s\n", file, ::dlerror());
        return nullptr;
    }
    void *found = ::dlsym(library, symbol);
    if (!found)
        std::fprintf(stderr, "talvik90: %s has no %s: %s\n", file, symbol, ::dlerror());
    return found;
}

bool publishingWanted(const QString &settingsPath)
{
    using namespace publishkeys;
    // A [Http] Port that is no port loads publishing too, which says so.
    const QString httpPort = profile::readString(settingsPath, kHttpSection, kPort, QString());
    return !profile::readString(settingsPath, kMqttSection, kHost, QString()).trimmed().isEmpty() ||
           (!httpPort.trimmed().isEmpty() && httpPort.trimmed() != u"0");
}

} // namespace parts
