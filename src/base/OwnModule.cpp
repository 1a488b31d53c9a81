#include "OwnModule.h"

#include <QByteArray>
#include <QList>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace {

// The folders the dynamic loader searches for the program itself: the build tree's programs name
// the modules folder in their run path. Asked for explicitly, because a sanitizer's dlopen is
// called from its own library, whose run path is not the program's.
QList<QByteArray> runPathFolders()
{
    void *program = dlopen(nullptr, RTLD_NOW);
    Dl_serinfo size{};
    if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return {};
    const std::unique_ptr<Dl_serinfo, decltype(&std::free)> paths(static_cast<Dl_serinfo *>(std::malloc(size.dls_size)),
                                                                  &std::free);
    if (!paths || dlinfo(program, RTLD_DI_SERINFOSIZE, paths.get()) != 0 ||
        dlinfo(program, RTLD_DI_SERINFO, paths.get()) != 0)
        return {};
    QList<QByteArray> folders;
    for (unsigned i = 0; i < paths->dls_cnt; ++i)
        folders << QByteArray(paths->dls_serpath[i].dls_name);
    return folders;
}

} // namespace

void *OwnModuleFunction(const char *module, const char *function, QString *error)
{
    const QByteArray file = QByteArray("/lib") + module + ".so";
    QList<QByteArray> folders = runPathFolders();
    folders << QByteArray(TARMON_MODULE_DIR);
    void *library = nullptr;
    for (const QByteArray &folder : folders)
        if ((library = dlopen((folder + file).constData(), RTLD_NOW | RTLD_LOCAL)))
            break;
    void *found = library ? dlsym(library, function) : nullptr;
    if (!found && error)
        *error = QString::fromLocal8Bit(dlerror()); // for a missing module: why the installed one failed
    return found;
}
