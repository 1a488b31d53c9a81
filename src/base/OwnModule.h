#pragma once

#include <QString>

// The program's own modules: libraries it opens when a feature is first used, so that what they
// link (Qt Network, the metrics web server) is not loaded at start-up. A module stays open for the
// process's life.
//
// The named function of module ("tarmon-http" for libtarmon-http.so), or nullptr with the reason
// in *error. The programs of the build tree find their modules through their run path; installed
// programs, in the installed modules folder.
void *OwnModuleFunction(const char *module, const char *function, QString *error);

// A module's function as its own type, looked up once by the caller's static.
template <typename Function> struct OwnModuleEntry {
    Function function = nullptr;
    QString error; // why function is null
};
template <typename Function> OwnModuleEntry<Function> OwnModuleEntryOf(const char *module, const char *function)
{
    OwnModuleEntry<Function> entry;
    entry.function = reinterpret_cast<Function>(OwnModuleFunction(module, function, &entry.error));
    return entry;
}
