/*
 * Calls each plugin's registration function, in table order, with the registrar the engine returns
 * for that plugin's name.
 */
#include "plugin_registrant.h"

#include "plugin_registrars.h"

namespace {

// One table row: the name to request the engine's registrar under, and the function that receives
// that registrar.
struct Plugin {
    const char* registrarName;
    void (*registerWithRegistrar)(KavorindPluginRegistrarRef);
};

constexpr Plugin kPlugins[] = {
    {"DeepLinksPlugin", DeepLinksPluginRegisterWithRegistrar},
    {"FileSelectionPlugin", FileSelectionPluginRegisterWithRegistrar},
    {"PushCorePlugin", PushCorePluginRegisterWithRegistrar},
    {"SecureStoragePlugin", SecureStoragePluginRegisterWithRegistrar},
    {"SharePlugin", SharePluginRegisterWithRegistrar},
    {"UrlOpenerPlugin", UrlOpenerPluginRegisterWithRegistrar},
};

} // namespace

void RegisterAllPlugins(KavorindEngineRef engine) {
    // The registrar is passed on exactly as the engine returns it; it is not checked for null.
    for (const Plugin& plugin : kPlugins)
        plugin.registerWithRegistrar(
            KavorindEngineGetRegistrarForPlugin(engine, plugin.registrarName));
}
