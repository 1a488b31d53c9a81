#include "OwnModule.h"

#include <QByteArray>
#include <dlfcn.h>

void *OwnModuleFunction(const char *module, const char *function, QString *error)
{
    const QByteArray file = QByteArray("lib") + module + ".so";
    void *library = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        dlerror(); // the installed folder's reason is the one told
        library = dlopen((QByteArray(TARMON_MODULE_DIR "/") + file).constData(), RTLD_NOW | RTLD_LOCAL);
    }
    void *found = library ? dlsym(library, function) : nullptr;
    if (!found && error)
        *error = QString::fromLocal8Bit(dlerror());
    return found;
}
