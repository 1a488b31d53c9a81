#include "NetSnmp.h"

#include <cstdlib>
#include <dlfcn.h>
#include <optional>

namespace {

// No MIB file is read. The library takes these from the environment when it starts; they are
// set during static initialisation, while the process has one thread, because setenv must not
// race another thread's getenv. Child processes see them as they always did.
[[maybe_unused]] const bool mibEnvironmentSet = [] {
    setenv("MIBS", "", 1);
    setenv("MIBDIRS", "", 1);
    return true;
}();

struct Opened {
    std::optional<NetSnmp> functions; // none when the library or one of its functions is missing
    QString error;
};

Opened open()
{
    // Kept open for the process's life: sessions and PDUs outlive any one client.
    void *library = dlopen(NETSNMP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return {std::nullopt, QString::fromLocal8Bit(dlerror())};
    NetSnmp functions;
    QString missing;
#define RESOLVE_FUNCTION(name)                                                                                         \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name));                                \
    if (!functions.name)                                                                                               \
        missing = QStringLiteral(NETSNMP_SONAME ": ") + QLatin1String(#name);
    CALLED_NETSNMP_FUNCTIONS(RESOLVE_FUNCTION)
#undef RESOLVE_FUNCTION
    if (!missing.isEmpty())
        return {std::nullopt, missing};
    functions.netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    functions.netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    functions.netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    functions.init_snmp("tarmon");
    return {functions, {}};
}

const Opened &opened()
{
    static const Opened library = open(); // a second caller waits for the first one's set-up
    return library;
}

} // namespace

const NetSnmp *OpenNetSnmp()
{
    const Opened &library = opened();
    return library.functions ? &*library.functions : nullptr;
}

QString NetSnmpError()
{
    return opened().error;
}
