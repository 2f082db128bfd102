// A plug-in library for the loader tests. One binary is copied under several names; the
// name chooses what it does: "_e<hex>" makes its entry return that code, "_i<hex>" its
// init. Every call appends "<call> <file name>" to the file named by QUILLORA_PLUGIN_LOG.

#include "norvane/glyphmanager.h"
#include "norvane/pluginentry.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *OwnFileName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&OwnFileName), &info) || !info.dli_fname)
        return "?";
    const char *slash = strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

void Log(const char *call)
{
    const char *path = getenv("QUILLORA_PLUGIN_LOG");
    if (!path)
        return;
    if (FILE *log = fopen(path, "a")) {
        fprintf(log, "%s %s\n", call, OwnFileName());
        fclose(log);
    }
}

int CodeFor(char tag)
{
    const char marker[3] = {'_', tag, 0};
    const char *found = strstr(OwnFileName(), marker);
    return found ? int(strtol(found + 2, nullptr, 16)) : 0;
}

} // namespace

#ifdef TEST_PLUGIN_UNRESOLVED
extern "C" int quillora_symbol_nobody_defines(void);
#endif

#ifndef TEST_PLUGIN_NO_ENTRY
NORVANE_PLUGIN_EXPORT int GlyphPluginEntry(Norvane::GlyphManager *manager)
{
#ifdef TEST_PLUGIN_UNRESOLVED
    if (!manager)
        return quillora_symbol_nobody_defines();
#endif
    if (!manager)
        return 0x50000;
    Log("entry");
    return CodeFor('e');
}
#else
NORVANE_PLUGIN_EXPORT int SomethingElse(Norvane::GlyphManager *)
{
    return 0;
}
#endif

#ifndef TEST_PLUGIN_NO_INIT
NORVANE_PLUGIN_EXPORT int GlyphPluginInit(Norvane::GlyphManager *manager)
{
    if (!manager)
        return 0x50000;
    Log("init");
    return CodeFor('i');
}
#endif

NORVANE_PLUGIN_EXPORT int GlyphPluginDestroy(Norvane::GlyphManager *)
{
    Log("destroy");
    return 0;
}
