// Stand-ins for the plugins' registration functions: each notes that it was called and with the
// registrar of which plugin name.
#include "plugin_registrars.h"
#include "support.h"
#include "test_engine_control.h"

namespace {

void note(const char* function, KavorindPluginRegistrarRef registrar) {
    const char* name = KavorindTestEngineRegistrarName(registrar);
    test_support::pluginRegistrations().emplace_back(function, name ? name : "(not a registrar)");
}

} // namespace

extern "C" {
void DeepLinksPluginRegisterWithRegistrar(KavorindPluginRegistrarRef r) {
    note("DeepLinks", r);
}
void FileSelectionPluginRegisterWithRegistrar(KavorindPluginRegistrarRef r) {
    note("FileSelection", r);
}
void PushCorePluginRegisterWithRegistrar(KavorindPluginRegistrarRef r) {
    note("PushCore", r);
}
void SecureStoragePluginRegisterWithRegistrar(KavorindPluginRegistrarRef r) {
    note("SecureStorage", r);
}
void SharePluginRegisterWithRegistrar(KavorindPluginRegistrarRef r) {
    note("Share", r);
}
void UrlOpenerPluginRegisterWithRegistrar(KavorindPluginRegistrarRef r) {
    note("UrlOpener", r);
}
}
